/*
 * Runs the built launcher program as a child process, with a registry file and a working folder
 * inside a fresh temporary directory. Each test then checks the log it leaves and whether a
 * shell-script mail program wrote its mark. MailProgramPath is also checked directly. Each
 * QuilletTest gets its own TempDir, so logs, marks and registry files never carry over between
 * tests.
 */
#include "maillauncher/mail_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::maillauncher {
namespace {

namespace fs = std::filesystem;
using registry::RegistryValue;

// Runs the real quillet in `dir` with the registry file `dir`/registry.reg.
class QuilletTest : public ::testing::Test {
 protected:
  // dir_ is declared before registry_, so it already exists when the registry file path is built
  // from it.
  QuilletTest() : registry_(dir_ / "registry.reg") {}

  // A mail program that leaves "started" (holding its argument count) beside itself.
  fs::path InstallMailProgram(const fs::path& folder, bool executable = true) {
    fs::create_directories(folder);
    const fs::path program = folder / kMailProgram;
    // $# goes into the mark, so a run with "send" that passes nothing on leaves "0\n".
    testsupport::WriteFileBytes(program, "#!/bin/sh\necho $# > \"$(dirname \"$0\")/started\"\n");
    fs::permissions(program, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return program;
  }

  void SetFolder(const std::string& folder) {
    ASSERT_TRUE(registry_.SetValue(kMailKey, kMailFolderValue, RegistryValue::String(folder)).ok());
  }

  // quillet's log after a run with `args`; the exit code must be 0.
  std::string RunQuillet(std::vector<std::string> args) {
    args.insert(args.begin(), QUILLET_PROGRAM);
    process::StartOptions options;
    options.working_directory = dir_.path();
    // Points the launcher at this test's registry file instead of the desktop one.
    options.environment = {{"VELTRANO_REGISTRY", registry_.file().string()}};
    auto result = process::Run(args, std::chrono::seconds(60), options);
    EXPECT_TRUE(result.ok());
    if (result.ok()) {
      EXPECT_EQ(result->outcome, process::Outcome::kExited);
      EXPECT_EQ(result->exit_code, 0);
    }
    return fs::is_regular_file(dir_ / kResultLogName) ? testsupport::ReadFileBytes(dir_ / kResultLogName) : "<none>";
  }

  // Waits for the started mail program to leave its mark; the bound is far
  // beyond a program start on a loaded machine.
  static bool StartedMark(const fs::path& folder, std::string* contents = nullptr) {
    // 2400 tries of 25 ms give a 60 s bound. The size check waits for echo's output, because the
    // shell creates the file before writing to it.
    for (int i = 0; i < 2400; ++i) {
      if (fs::exists(folder / "started") && fs::file_size(folder / "started") > 0) {
        if (contents != nullptr) *contents = testsupport::ReadFileBytes(folder / "started");
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  testsupport::TempDir dir_;
  registry::Registry registry_;
};

TEST_F(QuilletTest, WithAnArgumentStartsTheMailProgramWithoutArgumentsAndLogsZero) {
  const fs::path folder = dir_ / "mail box";  // a blank must not split the path
  InstallMailProgram(folder);
  // The trailing "/" is needed because MailProgramPath adds no separator between folder and
  // program name.
  SetFolder(folder.string() + "/");
  EXPECT_EQ(RunQuillet({"send"}), "0");
  std::string arguments;
  ASSERT_TRUE(StartedMark(folder, &arguments));
  EXPECT_EQ(arguments, "0\n") << "the argument is not passed on";
}

TEST_F(QuilletTest, WithoutAnArgumentLogsTheFolderAndStartsNothing) {
  const fs::path folder = dir_ / "mail";
  InstallMailProgram(folder);
  SetFolder(folder.string() + "/");
  // A longer older log shows that the new log is written from the start, with no tail of the old
  // one left.
  testsupport::WriteFileBytes(dir_ / kResultLogName, "an older and much longer result\n");
  EXPECT_EQ(RunQuillet({}), "0\n" + folder.string() + "/\n");
  // A start would be detached, so a short wait gives a wrongly started program time to leave its
  // mark before its absence is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(folder / "started"));
}

TEST_F(QuilletTest, NoRegisteredFolderLogsOneWhateverTheArguments) {
  EXPECT_EQ(RunQuillet({"x"}), "1") << "no registry file at all";
  ASSERT_TRUE(registry_.CreateKey(kMailKey).ok());
  EXPECT_EQ(RunQuillet({}), "1") << "key without the value";
  ASSERT_TRUE(registry_.SetValue(kMailKey, kMailFolderValue, RegistryValue::Dword(5)).ok());
  EXPECT_EQ(RunQuillet({"x"}), "1") << "a value that is not text";
  // An empty text value counts as no folder, just like a missing one.
  SetFolder("");
  EXPECT_EQ(RunQuillet({"x"}), "1") << "an empty folder";
}

TEST_F(QuilletTest, AMailProgramThatCannotBeStartedLogsTwo) {
  struct Case {
    const char* name;
    std::string folder;
  };
  InstallMailProgram(dir_ / "plain", /*executable=*/false);
  InstallMailProgram(dir_ / "mail");
  // These are three ways to make the spawn fail: no program in the folder, a program without the
  // execute bit, and a folder lacking its trailing "/". The last one names a file "mail<program>"
  // in dir_, which does not exist.
  const Case cases[] = {
      {"missing program", (dir_ / "empty").string() + "/"},
      {"not executable", (dir_ / "plain").string() + "/"},
      {"folder without its separator", (dir_ / "mail").string()},
  };
  for (const Case& c : cases) {
    SetFolder(c.folder);
    EXPECT_EQ(RunQuillet({"send"}), "2") << c.name;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(dir_ / "mail" / "started"));
}

TEST_F(QuilletTest, AnUnwritableLogStillEndsWithZero) {
  fs::create_directory(dir_ / kResultLogName);
  EXPECT_EQ(RunQuillet({}), "<none>");
}

TEST(MailProgramPathTest, TheFolderIsAPlainPrefix) {
  EXPECT_EQ(MailProgramPath("/opt/mail/"), "/opt/mail/TavroSmtp.exe");
  EXPECT_EQ(MailProgramPath("/opt/mail"), "/opt/mailTavroSmtp.exe");
  EXPECT_EQ(MailProgramPath("mail"), "./mailTavroSmtp.exe") << "never looked up in PATH";
}

}  // namespace
}  // namespace veltrano::maillauncher
