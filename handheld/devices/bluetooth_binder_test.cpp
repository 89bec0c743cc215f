/*
 * Tests the address check, the exit texts and the command-line caption, then runs
 * ProcessBluetoothBinder against a generated shell script. The script records its arguments to a
 * file and then runs a given tail. This lets the tests check the argument vector, the exit code, a
 * program that cannot be started, the time bound and cancellation.
 */
#include "handheld/devices/bluetooth_binder.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

TEST(BluetoothBinderTest, AddressForms) {
  for (const char* good : {"00:11:22:AA:BB:CC", "001122aabbcc", "FFFFFFFFFFFF"}) {
    EXPECT_TRUE(IsBluetoothAddress(good)) << good;
  }
  // The bad cases cover a wrong length, a non-hex digit, a wrong separator, trailing text and a
  // seventh pair.
  for (const char* bad : {"", "0", "00:11:22:AA:BB", "00:11:22:AA:BB:CG", "00-11-22-AA-BB-CC", "0011;rm -rf /",
                          "00:11:22:AA:BB:CC ", "00112233445", "00:11:22:AA:BB:CC:DD"}) {
    EXPECT_FALSE(IsBluetoothAddress(bad)) << bad;
  }
}

TEST(BluetoothBinderTest, ExitTexts) {
  EXPECT_EQ(BluetoothExitText(1), "Syntax error");
  EXPECT_EQ(BluetoothExitText(3), "Device not found");
  EXPECT_EQ(BluetoothExitText(8), "Program terminated when Bluetooth radio was turned off");
  EXPECT_EQ(BluetoothExitText(42), "Bluetooth connection failed (exit code 42)");
  EXPECT_EQ(BluetoothCommandLine("00:11:22:AA:BB:CC"), "dev=00:11:22:AA:BB:CC svctype=SPP");
}

class ProcessBinderTest : public ::testing::Test {
 protected:
  // A stand-in utility: writes its arguments, one a line, then runs `tail`.
  std::filesystem::path Utility(const std::string& tail) {
    const auto path = dir_ / "BTConnect.exe";
    // The script writes each argument on its own line into dir_/args. A split or merged argument
    // would therefore show up as a different line layout in Args().
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir_ / "args").string() << "'\n" << tail << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
  }
  std::string Args() { return testsupport::ReadFileBytes(dir_ / "args"); }

  testsupport::TempDir dir_;
};

// The script exits with 6, so Bind must report kExited with code 6. The address must arrive as one
// "dev=" argument followed by "svctype=SPP".
TEST_F(ProcessBinderTest, ArgumentsAndExitCode) {
  ProcessBluetoothBinder binder(Utility("exit 6"));
  const BluetoothBindResult result = binder.Bind("00:11:22:AA:BB:CC", nullptr);
  EXPECT_EQ(result.outcome, BluetoothBindResult::kExited);
  EXPECT_EQ(result.exit_code, 6);
  EXPECT_EQ(Args(), "dev=00:11:22:AA:BB:CC\nsvctype=SPP\n");
}

TEST_F(ProcessBinderTest, MissingUtilityIsNotStarted) {
  // Nothing exists at this path, so the child cannot start and Bind returns kNotStarted.
  ProcessBluetoothBinder binder(dir_ / "nothing-here");
  EXPECT_EQ(binder.Bind("001122AABBCC", nullptr).outcome, BluetoothBindResult::kNotStarted);
}

TEST_F(ProcessBinderTest, WaitIsBoundedAndCancellable) {
  // The sleep would last 30 s, but the 300 ms bound makes Bind stop the child and report
  // kTimedOut. With exec the shell becomes the sleep process, so the stopped process is the sleep
  // itself.
  ProcessBluetoothBinder bounded(Utility("exec sleep 30"), std::chrono::milliseconds(300));
  EXPECT_EQ(bounded.Bind("001122AABBCC", nullptr).outcome, BluetoothBindResult::kTimedOut);
  ProcessBluetoothBinder cancellable(Utility("exec sleep 30"));
  int asked = 0;
  // `cancelled` is asked once after each wait and answers true on its third call. That gives
  // kCancelled after about three 100 ms checks, long before the default 60 s bound.
  EXPECT_EQ(cancellable.Bind("001122AABBCC", [&] { return ++asked >= 3; }).outcome, BluetoothBindResult::kCancelled);
}

}  // namespace
}  // namespace veltrano::trugo
