// Runs under dbus-run-session (veltrano_test ... DBUS): checks that the test
// has a private session bus of its own and that the bus answers.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/process/process.h"

namespace veltrano::testsupport {
namespace {

TEST(SessionBusTest, PrivateBusAnswers) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_NE(address, nullptr);
  ASSERT_NE(std::string(address), "");

  process::StartOptions options;
  options.capture_stdout = true;
  auto child = process::ChildProcess::Start({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                             "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"},
                                            options);
  ASSERT_TRUE(child.ok()) << child.status().ToString();
  std::string output;
  while (true) {
    auto line = child->ReadStdoutLine(std::chrono::seconds(20));
    if (!line.ok()) break;
    output += *line + "\n";
  }
  process::WaitResult result = child->Wait(std::chrono::seconds(20));
  EXPECT_EQ(result.outcome, process::Outcome::kExited);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(output.find("\"org.freedesktop.DBus\""), std::string::npos) << output;
}

}  // namespace
}  // namespace veltrano::testsupport
