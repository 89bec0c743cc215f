// The reachability tests: a quiet one for the connection keeper and a
// visible one for PingHost, governed by the keys IgnorePing, TimeoutPing and
// NoOfPings of section "Internet" in "herdwise.ini".
#pragma once

#include <string>

#include "transfer/echo_client.h"

namespace veltrano::transfer {

// The small window shown during the visible test.
class PingView {
 public:
  virtual ~PingView() = default;
  virtual void Show(const std::string& caption) = 0;
  virtual void Close() = 0;
};

class PingTester {
 public:
  // Traces "TPingForm::TPingForm". REQUIRES: `echo` and `view` (nullptr: no
  // window) outlive the tester.
  PingTester(EchoClient& echo, PingView* view);

  // IgnorePing (default 1) is 1.
  bool IgnorePingSet() const;

  // The keeper's test: up to 4 requests; before the fourth, TimeoutPing is
  // read (and written as "6000" when missing).
  bool QuietPing(const std::string& host, int timeout_ms);

  // PingHost's test: NoOfPings requests (default 10) while the window shows
  // "Kontrollerer forbindelsen"; answers reachable unless IgnorePing is 0.
  bool PingWithForm(const std::string& host);

 private:
  bool SendOne(const std::string& target, int timeout_ms);

  EchoClient& echo_;
  PingView* view_;
  bool replied_ = false;
};

// TimeoutPing's value read as a whole decimal number; `not_a_number` when
// it is not one.
int ParseTimeoutPing(const std::string& text, int not_a_number);

}  // namespace veltrano::transfer
