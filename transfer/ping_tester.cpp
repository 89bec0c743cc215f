/*
 * Tests whether a host is reachable through an EchoClient, reading the Internet settings afresh on
 * each call. The member replied_ is the shared flag: SendOne sets it from each echo result, and
 * both loops stop sending once it is true. QuietPing sends up to four requests with the caller's
 * timeout and reads TimeoutPing only for the fourth. PingWithForm takes its count and timeout from
 * settings and wraps the loop in the view's Show and Close.
 */
#include "transfer/ping_tester.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "transfer/host_from_url.h"
#include "transfer/internet_settings.h"
#include "transfer/trace_log.h"

namespace veltrano::transfer {

// Only a complete decimal number that fits in int is accepted. For example, "40000" gives 40000,
// while "abc", "12x" and "" give not_a_number.
int ParseTimeoutPing(const std::string& text, int not_a_number) {
  if (text.empty()) return not_a_number;
  // errno is cleared because strtol sets it only when it fails, so an old ERANGE would otherwise
  // remain.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || errno == ERANGE || value > std::numeric_limits<int>::max() ||
      value < std::numeric_limits<int>::min()) {
    return not_a_number;
  }
  return static_cast<int>(value);
}

PingTester::PingTester(EchoClient& echo, PingView* view) : echo_(echo), view_(view) {
  WriteTrace("TPingForm::TPingForm");
}

bool PingTester::IgnorePingSet() const { return ReadInternetInt("IgnorePing", 1) == 1; }

bool PingTester::SendOne(const std::string& target, int timeout_ms) {
  Result<bool> answer = echo_.Echo(target, timeout_ms);
  // An echo error counts the same as no reply.
  replied_ = answer.ok() && *answer;
  return replied_;
}

bool PingTester::QuietPing(const std::string& host, int timeout_ms) {
  if (IgnorePingSet()) return true;
  replied_ = false;
  const std::string target = PingTarget(host);
  for (int attempt = 0; attempt < 4 && !replied_; ++attempt) {
    // Only the fourth attempt takes its timeout from the settings; the first three use the
    // argument.
    if (attempt == 3) {
      if (auto value = ReadInternetValue("TimeoutPing", 9)) {
        timeout_ms = ParseTimeoutPing(*value, 6000);
      } else {
        // When the key is missing it is created, but this attempt keeps the caller's timeout; the
        // next call reads 6000.
        WriteInternetText("TimeoutPing", "6000");
      }
    }
    SendOne(target, timeout_ms);
  }
  return replied_;
}

bool PingTester::PingWithForm(const std::string& host) {
  if (IgnorePingSet()) return true;
  replied_ = false;
  if (view_ != nullptr) view_->Show("Kontrollerer forbindelsen");
  const std::string target = PingTarget(host);
  const auto timeout = ReadInternetValue("TimeoutPing", 9);
  // A missing key gives 4000, while a key that is present but not a number gives 6000.
  const int timeout_ms = timeout ? ParseTimeoutPing(*timeout, 6000) : 4000;
  const int16_t requests = static_cast<int16_t>(ReadInternetInt("NoOfPings", 10));
  for (int i = 0; i < requests; ++i) {
    // After a reply the loop keeps counting but sends nothing more, and a zero or negative count
    // sends nothing at all.
    if (!replied_) SendOne(target, timeout_ms);
  }
  if (view_ != nullptr) view_->Close();
  // IgnorePing is read again here. Only exactly 0 makes the result depend on the replies; a value
  // such as 2 reaches this line, sends its requests, and still answers true.
  return ReadInternetInt("IgnorePing", 1) == 0 ? replied_ : true;
}

}  // namespace veltrano::transfer
