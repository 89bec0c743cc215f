/*
 * Tests PingTester against a scripted EchoClient and a recording PingView, with TestProgramFolder
 * giving each test its own settings file and trace. The tests cover the default IgnorePing
 * shortcut, QuietPing's timeout handling before the fourth request, stopping at the first reply,
 * and a table of PingWithForm settings. Two further tests use the real IcmpEchoClient over
 * loopback and are skipped where no ICMP socket is allowed.
 */
#include "transfer/ping_tester.h"

#include <gtest/gtest.h>

#include "platform/profile/profile.h"
#include "transfer/program_folder.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

// Records every host and timeout it is given and answers each request the same way, so tests can
// count requests and see the timeout each one used.
class CountingEcho : public EchoClient {
 public:
  Result<bool> Echo(const std::string& host, int timeout_ms) override {
    hosts.push_back(host);
    timeouts.push_back(timeout_ms);
    return answers_yes;
  }
  bool answers_yes = false;
  std::vector<std::string> hosts;
  std::vector<int> timeouts;
};

// Records each caption shown and how often the window was closed.
class RecordingPingView : public PingView {
 public:
  void Show(const std::string& caption) override { shown.push_back(caption); }
  void Close() override { ++closed; }
  std::vector<std::string> shown;
  int closed = 0;
};

// With no Internet section, IgnorePing defaults to 1, so both tests answer true without sending or
// showing anything; only the constructor's trace line is written.
TEST(PingTester, WithoutIgnorePingNothingIsSent) {
  TestProgramFolder folder;
  CountingEcho echo;
  RecordingPingView view;
  PingTester ping(echo, &view);
  EXPECT_TRUE(ping.QuietPing("www.example.com", 4000));
  EXPECT_TRUE(ping.PingWithForm("www.example.com"));
  EXPECT_TRUE(echo.hosts.empty());
  EXPECT_TRUE(view.shown.empty());
  EXPECT_EQ(folder.TraceTexts(), std::vector<std::string>{"TPingForm::TPingForm"});
}

TEST(PingTester, QuietPingWritesTimeoutBeforeFourthRequest) {
  TestProgramFolder folder;
  folder.WriteInternetSection({"IgnorePing=0"});
  CountingEcho echo;
  PingTester ping(echo, nullptr);
  // TimeoutPing is missing here, so all four requests use 4000 and the key is written as "6000".
  EXPECT_FALSE(ping.QuietPing("user@host.example:8080", 4000));
  EXPECT_EQ(echo.timeouts, (std::vector<int>{4000, 4000, 4000, 4000}));
  EXPECT_EQ(echo.hosts.front(), "host.example");  // user and port are not part of an echo target
  EXPECT_EQ(profile::ReadProfileValue("Internet", "TimeoutPing", HerdwiseIniPath()), "6000");
  // Now the key exists: the fourth request waits as long as it says.
  echo.timeouts.clear();
  // The key now exists, so only the fourth request switches to 6000.
  EXPECT_FALSE(ping.QuietPing("h", 4000));
  EXPECT_EQ(echo.timeouts, (std::vector<int>{4000, 4000, 4000, 6000}));
}

TEST(PingTester, QuietPingStopsAtFirstReplyAndReadsLargeTimeoutsWhole) {
  TestProgramFolder folder;
  // 40000 lies outside the int16 range, which checks that the timeout is parsed as a whole int.
  folder.WriteInternetSection({"IgnorePing=0", "TimeoutPing=40000"});
  CountingEcho echo;
  echo.answers_yes = true;
  PingTester ping(echo, nullptr);
  EXPECT_TRUE(ping.QuietPing("h", 4000));
  // The first reply ends the loop after a single request.
  EXPECT_EQ(echo.hosts.size(), 1u);
  echo.answers_yes = false;
  echo.timeouts.clear();
  EXPECT_FALSE(ping.QuietPing("h", 4000));
  EXPECT_EQ(echo.timeouts.back(), 40000);  // not wrapped to a negative 16-bit value
}

TEST(PingTester, PingWithFormTable) {
  struct Case {
    std::vector<std::string> ini;
    bool replies;
    bool expected;
    size_t requests;
    int timeout;
  };
  // Each case lists the settings, the echo answer, the expected result, the number of requests
  // sent and the first timeout. Worked examples: NoOfPings=3 with replies stops after 1 request;
  // "abc" gives 6000; a missing TimeoutPing gives 4000; IgnorePing=2 sends 3 requests yet answers
  // true.
  const std::vector<Case> cases = {
      {{"IgnorePing=0", "NoOfPings=3"}, false, false, 3, 4000},
      {{"IgnorePing=0", "NoOfPings=0"}, false, false, 0, 4000},
      {{"IgnorePing=0", "NoOfPings=-2"}, true, false, 0, 4000},
      {{"IgnorePing=0", "NoOfPings=3"}, true, true, 1, 4000},
      {{"IgnorePing=0"}, false, false, 10, 4000},
      {{"IgnorePing=0", "NoOfPings=3", "TimeoutPing=abc"}, false, false, 3, 6000},
      {{"IgnorePing=0", "NoOfPings=3", "TimeoutPing=250"}, false, false, 3, 250},
      {{"IgnorePing=2", "NoOfPings=3"}, false, true, 3, 4000},
      {{"IgnorePing=1", "NoOfPings=3"}, false, true, 0, 0},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    TestProgramFolder folder;
    folder.WriteInternetSection(c.ini);
    CountingEcho echo;
    echo.answers_yes = c.replies;
    RecordingPingView view;
    PingTester ping(echo, &view);
    EXPECT_EQ(ping.PingWithForm("host"), c.expected);
    EXPECT_EQ(echo.hosts.size(), c.requests);
    // When nothing was sent there is no timeout to compare, so cases with zero requests leave the
    // timeout column unchecked.
    if (!echo.timeouts.empty()) {
      EXPECT_EQ(echo.timeouts.front(), c.timeout);
    }
    // IgnorePing=1 returns before the window opens. Every other case shows it once and closes it
    // once, even when no request is sent.
    if (c.ini[0] != "IgnorePing=1") {
      EXPECT_EQ(view.shown, std::vector<std::string>{"Kontrollerer forbindelsen"});
      EXPECT_EQ(view.closed, 1);
    }
  }
}

TEST(IcmpEchoClient, LoopbackAnswersAndBadNameFails) {
  IcmpEchoClient icmp;
  Result<bool> answer = icmp.Echo("127.0.0.1", 4000);
  // kUnavailable means the process may not open an ICMP socket, so the test is skipped rather than
  // failed.
  if (!answer.ok() && answer.status().kind() == StatusKind::kUnavailable) {
    GTEST_SKIP() << "no ICMP socket allowed here: " << answer.status().message();
  }
  ASSERT_TRUE(answer.ok()) << answer.status().ToString();
  EXPECT_TRUE(*answer);
  // The reserved top-level name .invalid never resolves, so Echo reports an error instead of
  // answering false.
  EXPECT_FALSE(icmp.Echo("no-such-host.invalid", 500).ok());
}

TEST(IcmpEchoClient, PingWithFormOverLoopback) {
  TestProgramFolder folder;
  IcmpEchoClient icmp;
  // A failed probe means loopback echoes cannot be used here, so the loop is not run.
  if (auto probe = icmp.Echo("127.0.0.1", 2000); !probe.ok()) GTEST_SKIP() << probe.status().message();
  for (const char* ignore : {"0", "1", "2"}) {
    for (const char* count : {"0", "3"}) {
      SCOPED_TRACE(std::string(ignore) + "/" + count);
      folder.WriteInternetSection({std::string("IgnorePing=") + ignore, std::string("NoOfPings=") + count});
      PingTester ping(icmp, nullptr);
      // Loopback always answers, so the result is false only when IgnorePing=0 and no request is
      // sent.
      const bool expected = std::string(ignore) != "0" || std::string(count) == "3";
      EXPECT_EQ(ping.PingWithForm("127.0.0.1"), expected);
    }
  }
}

}  // namespace
}  // namespace veltrano::transfer
