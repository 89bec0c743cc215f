/*
 * Checks reading the socket settings from ini files in a temporary folder, and the places where
 * the settings file is looked for.
 */
#include "feedlink/link_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/support/temp_dir.h"

namespace veltrano::feedlink {
namespace {

TEST(LinkSettingsTest, ReadsTheSocketSettingsWithTheirDefaults) {
  testsupport::TempDir temp;
  EXPECT_EQ(ReadLinkSettings(temp / "missing.ini").host, "127.0.0.1");
  EXPECT_EQ(ReadLinkSettings(temp / "missing.ini").port, 5103);

  // Section and key names in another case, spaces around the value and CRLF line ends are still
  // read.
  std::ofstream(temp / "a.ini") << "[socketsettings]\r\nipccipaddress = 10.0.0.5 \r\nIpccIpPort=6000\r\n";
  EXPECT_EQ(ReadLinkSettings(temp / "a.ini").host, "10.0.0.5");
  EXPECT_EQ(ReadLinkSettings(temp / "a.ini").port, 6000);

  // A host longer than 99 characters is cut as the 100-byte buffer cuts it.
  std::ofstream(temp / "b.ini") << "[SocketSettings]\nIpccIpAddress=" << std::string(120, 'h') << "\n";
  // The 120 characters are cut to 99 by the 100-byte buffer.
  EXPECT_EQ(ReadLinkSettings(temp / "b.ini").host, std::string(99, 'h'));
}

TEST(LinkSettingsTest, SettingsFileLiesInTheWindowsFolder) {
  setenv("VELTRANO_WINDOWS_DIR", "/srv/veltrano", 1);
  EXPECT_EQ(SettingsFile(), std::filesystem::path("/srv/veltrano/NetIpccIpccSettings.ini"));
  // With this variable removed, the XDG_CONFIG_HOME rule applies.
  unsetenv("VELTRANO_WINDOWS_DIR");
  setenv("XDG_CONFIG_HOME", "/home/farm/.config", 1);
  EXPECT_EQ(SettingsFile(), std::filesystem::path("/home/farm/.config/veltrano/NetIpccIpccSettings.ini"));
}

}  // namespace
}  // namespace veltrano::feedlink
