/*
 * Checks how the sync link and a feed node gateway are read from registry files, which are written
 * as .reg text in fresh folders. Also checks that gateway settings written to the registry read
 * back the same.
 */
#include "handheld/datastore/link_settings.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <fstream>

#include "handheld/datastore/test_bytes.h"

namespace veltrano::trugo {
namespace {

namespace fs = std::filesystem;

// A registry file with the VeltSync key holding the given value lines.
registry::Registry RegistryWith(const std::string& name, const std::string& key, const std::string& values) {
  // Each call uses the fresh folder for its name. The file holds one key section under the Trugo
  // root, with the given value lines.
  const fs::path file = testing::FreshFolder(name) / "registry.reg";
  std::ofstream out(file);
  out << "Windows Registry Editor Version 5.00\r\n\r\n";
  out << "[HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\" << key << "]\r\n" << values << "\r\n";
  out.close();
  return registry::Registry(file);
}

std::string AddressText(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return text;
}

TEST(LinkSettingsTest, SyncModeNeedsAnAddressAndAPort) {
  struct Case {
    const char* label;
    std::string values;
    bool mode;
    int32_t timeout;
    uint16_t port;
  };
  // Port 0x3039 is 12345 and time-out 0xa is 10. Where the address or port read fails first, the
  // port stays 0. Where only the mode check fails, the port is still 12345 and the time-out stays
  // at its default of 3.
  const Case cases[] = {
      {"complete", "\"Ip\"=\"10.0.0.5\"\r\n\"Port\"=dword:00003039\r\n\"Timeout\"=dword:0000000a", true, 10, 12345},
      {"no time-out", "\"Ip\"=\"10.0.0.5\"\r\n\"Port\"=dword:00003039", true, 3, 12345},
      {"last byte 0", "\"Ip\"=\"192.168.1.0\"\r\n\"Port\"=dword:00003039\r\n\"Timeout\"=dword:0000000a", false, 3,
       12345},
      {"port 0", "\"Ip\"=\"10.0.0.5\"\r\n\"Port\"=dword:00000000", false, 3, 0},
      {"no port", "\"Ip\"=\"10.0.0.5\"", false, 3, 0},
      {"no address", "\"Port\"=dword:00003039", false, 3, 0},
      {"not an address", "\"Ip\"=\"pc-office\"\r\n\"Port\"=dword:00003039", false, 3, 0},
      {"port as text", "\"Ip\"=\"10.0.0.5\"\r\n\"Port\"=\"12345\"", false, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const registry::Registry reg = RegistryWith("sync", "VeltSync", c.values);
    const SyncLinkSettings s = ReadSyncSettings(reg);
    EXPECT_EQ(s.NetworkSyncMode, c.mode);
    EXPECT_EQ(s.Timeout, c.timeout);
    EXPECT_EQ(s.SyncServerAddress.sin_family, AF_INET);
    EXPECT_EQ(ntohs(s.SyncServerAddress.sin_port), c.port);
  }
  // A registry with no Trugo key written leaves the mode off.
  const SyncLinkSettings missing = ReadSyncSettings(registry::Registry(testing::FreshFolder("nokey") / "r.reg"));
  EXPECT_FALSE(missing.NetworkSyncMode);
}

TEST(LinkSettingsTest, FeedNodeSettingsRoundTrip) {
  registry::Registry reg = RegistryWith("feed", "DM5020", "\"Ip\"=\"10.1.2.3\"\r\n\"Node\"=dword:00000000");
  FeedNodeSettings node;
  // Node 0 rules the gateway out.
  EXPECT_FALSE(ReadFeedNodeSettings(reg, "DM5020", node));
  EXPECT_EQ(AddressText(node.FeedNodeAddress), "10.1.2.3");  // the address is taken even so
  EXPECT_EQ(ntohs(node.FeedNodeAddress.sin_port), kFeedNodePort);
  EXPECT_FALSE(ReadFeedNodeSettings(reg, "Trans", node));
  EXPECT_EQ(AddressText(node.FeedNodeAddress), "0.0.0.0");

  FeedNodeSettings written;
  inet_pton(AF_INET, "192.168.7.20", &written.FeedNodeAddress.sin_addr);
  written.FeedNodeNumber = 12;
  // Writes to a kind that has no key yet, then reads it back to get the same node number and
  // dotted address.
  WriteFeedNodeSettings(reg, "PolteTrans", written);
  auto ip = reg.QueryValue("HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\PolteTrans", "Ip");
  ASSERT_TRUE(ip.ok() && ip->has_value());
  EXPECT_EQ(**ip, registry::RegistryValue::String("192.168.7.20"));
  FeedNodeSettings read;
  ASSERT_TRUE(ReadFeedNodeSettings(reg, "PolteTrans", read));
  EXPECT_EQ(read.FeedNodeNumber, 12);
  EXPECT_EQ(AddressText(read.FeedNodeAddress), "192.168.7.20");

  written.FeedNodeNumber = -2;  // widened with its sign
  // -2 goes through int32_t before uint32_t, so every bit of the stored dword is set except the
  // lowest.
  WriteFeedNodeSettings(reg, "Apollo", written);
  auto stored = reg.QueryValue("HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\Apollo", "Node");
  ASSERT_TRUE(stored.ok() && stored->has_value());
  EXPECT_EQ((*stored)->dword, 0xFFFFFFFEu);
}

}  // namespace
}  // namespace veltrano::trugo
