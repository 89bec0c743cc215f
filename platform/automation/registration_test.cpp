/*
 * Tests registration inside a fresh folder for each test. SetUp clears a folder named after the
 * test under VELTRANO_TEST_OUTPUT and points XDG_DATA_HOME at its "data" subfolder, so activation
 * files land there. TearDown restores the variable. Fixture tests build a registry::Registry on a
 * file in that folder and register Sample(). The free tests check LocalServerCommand quoting and
 * the DBusServicesFolder fallback without the fixture.
 */
#include "platform/automation/registration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace veltrano::automation {
namespace {

std::string ReadFile(const std::filesystem::path& file) {
  // Opened in binary mode so the comparison sees the exact bytes written, including line ends.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(std::getenv("VELTRANO_TEST_OUTPUT")) /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clearing first means a leftover from an earlier run of the same test cannot satisfy a check.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied before setenv, because the pointer returned by getenv may not stay valid
    // after the environment changes.
    if (old != nullptr) old_data_home_ = old;
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  }
  void TearDown() override {
    if (old_data_home_) {
      setenv("XDG_DATA_HOME", old_data_home_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }

  // Two entries share the LocalServer32 key under different value names. The two owned keys, the
  // CLSID key and the ProgID key, have all four entries below them.
  static ServerRegistration Sample() {
    return {"Veltrano.Sample",
            {{"CLSID\\{1234}", "", "Sample Object"},
             {"CLSID\\{1234}\\LocalServer32", "", "/opt/sample /Automation"},
             {"CLSID\\{1234}\\LocalServer32", "ThreadingModel", "Single"},
             {"Veltrano.Sample\\CLSID", "", "{1234}"}},
            {"CLSID\\{1234}", "Veltrano.Sample"}};
  }

  std::filesystem::path folder_;
  // Stays empty when XDG_DATA_HOME was unset, so TearDown unsets the variable instead of setting
  // it to an empty string.
  std::optional<std::string> old_data_home_;
};

TEST_F(RegistrationTest, RegisterWritesEntriesAndActivationFileAndUnregisterRemovesBoth) {
  // RegisterServer is called directly with this file, so the desktop registry file that
  // ApplyRegistration would open is never touched.
  registry::Registry registry(folder_ / "registry.reg");
  // A neighbour that unregistration must leave alone.
  ASSERT_TRUE(registry.SetValue("HKEY_CLASSES_ROOT\\CLSID\\{9999}", "", registry::RegistryValue::String("x")).ok());

  ASSERT_TRUE(RegisterServer(Sample(), "/opt/sample", registry).ok());
  auto value = registry.QueryValue("HKEY_CLASSES_ROOT\\CLSID\\{1234}\\LocalServer32", "ThreadingModel");
  ASSERT_TRUE(value.ok());
  ASSERT_TRUE(value->has_value());
  EXPECT_EQ((*value)->text, "Single");
  value = registry.QueryValue("HKEY_CLASSES_ROOT\\Veltrano.Sample\\CLSID", "");
  ASSERT_TRUE(value.ok() && value->has_value());
  EXPECT_EQ((*value)->text, "{1234}");

  const std::filesystem::path service = folder_ / "data" / "dbus-1" / "services" / "Veltrano.Sample.service";
  EXPECT_EQ(ActivationFilePath("Veltrano.Sample"), service);
  // The Exec path stays unquoted because "/opt/sample" holds only plain characters.
  EXPECT_EQ(ReadFile(service), "[D-BUS Service]\nName=Veltrano.Sample\nExec=/opt/sample /Automation\n");

  ASSERT_TRUE(UnregisterServer(Sample(), registry).ok());
  EXPECT_FALSE(*registry.KeyExists("HKEY_CLASSES_ROOT\\CLSID\\{1234}"));
  EXPECT_FALSE(*registry.KeyExists("HKEY_CLASSES_ROOT\\Veltrano.Sample"));
  // {9999} sits beside {1234} under CLSID, so deleting the {1234} tree must leave it alone.
  EXPECT_TRUE(*registry.KeyExists("HKEY_CLASSES_ROOT\\CLSID\\{9999}"));
  EXPECT_FALSE(std::filesystem::exists(service));
  // Unregistering what is not registered is no failure.
  EXPECT_TRUE(UnregisterServer(Sample(), registry).ok());
}

TEST_F(RegistrationTest, RegistrationWritesTheActivationFileEvenWhenTheRegistryFails) {
  // The registry file's folder is a plain file, so no write can succeed.
  std::ofstream(folder_ / "blocker") << "x";
  registry::Registry registry(folder_ / "blocker" / "registry.reg");
  // RegisterServer keeps going after the failed SetValue calls, and it reports only the first
  // failure.
  const Status status = RegisterServer(Sample(), "/opt/sample", registry);
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(std::filesystem::exists(ActivationFilePath("Veltrano.Sample")));
}

TEST(LocalServerCommandTest, QuotesPathsTheBusWouldSplit) {
  EXPECT_EQ(LocalServerCommand("/usr/bin/veltipcc"), "/usr/bin/veltipcc /Automation");
  EXPECT_EQ(LocalServerCommand("/opt/my programs/veltipcc"), "'/opt/my programs/veltipcc' /Automation");
  // The inner quote is closed, escaped and reopened: it's becomes 'it'\''s.
  EXPECT_EQ(LocalServerCommand("/opt/it's/x"), "'/opt/it'\\''s/x' /Automation");
}

TEST(DBusServicesFolderTest, FallsBackToLocalShareForAnUnsetOrRelativeDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  const char* home = std::getenv("HOME");
  // The expectation is built with the same fallback rule, including "/" when HOME is unset.
  const std::filesystem::path expected =
      std::filesystem::path(home != nullptr ? home : "/") / ".local/share/dbus-1/services";
  // A relative value must be ignored, just like an unset one.
  setenv("XDG_DATA_HOME", "relative/path", 1);
  EXPECT_EQ(DBusServicesFolder(), expected);
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DBusServicesFolder(), expected);
  // Restored only if it was set before; otherwise it stays unset from the unsetenv above.
  if (saved) setenv("XDG_DATA_HOME", saved->c_str(), 1);
}

}  // namespace
}  // namespace veltrano::automation
