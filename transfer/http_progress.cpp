/*
 * Turns connection and byte-count events into the status line and progress bar of an HTTP or HTTPS
 * window. Connected starts the clock and shows the host, WorkBegin stores the announced size, and
 * each Work call fills a text from the shared text library with the counts. It also moves the bar
 * on a scale of 0 to 32000 and, for sends, appends a rate. The view may be null, and every text is
 * also returned to the caller.
 */
#include "transfer/http_progress.h"

#include <cstdio>

#include "platform/base/clock.h"
#include "transfer/hent_sprog.h"

namespace veltrano::transfer {
namespace {
// Status texts are cut to this many bytes before they are shown or returned.
constexpr size_t kStatusLimit = 199;
}

// A third "%d" gets 0, so "%d %d %d" with 1 and 2 gives "1 2 0"; a lone trailing "%" and any other
// "%x" are copied as they stand.
std::string FormatCounts(const std::string& format, int64_t first, int64_t second) {
  std::string out;
  int used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 'd') {
        out += std::to_string(used == 0 ? first : used == 1 ? second : 0);
        ++used;
        ++i;
        continue;
      }
      if (format[i + 1] == '%') {
        out.push_back('%');
        ++i;
        continue;
      }
    }
    out.push_back(format[i]);
  }
  return out;
}

HttpProgress::HttpProgress(bool secure, bool show_url, HttpView* view)
    : secure_(secure), show_url_(show_url), view_(view) {}

void HttpProgress::Connected(const std::string& host) {
  start_ms_ = CurrentClock().TickMs();
  work_events_ = 0;
  HentSprog& texts = SharedHentSprog();
  if (view_ != nullptr) view_->SetStatus(texts.Utf8(8) + (show_url_ ? host : texts.Utf8(40)));
}

void HttpProgress::WorkBegin(int64_t expected_size) { expected_ = static_cast<int32_t>(expected_size); }

std::string HttpProgress::Work(bool receiving, int64_t count) {
  HentSprog& texts = SharedHentSprog();
  std::string status;
  // Plain receives stay silent up to 1000 bytes, while sends and secure receives show any nonzero
  // count. A hidden count still sets the empty text on the view, which clears the status.
  const bool show = receiving ? (secure_ ? count != 0 : count > 1000) : count != 0;
  if (show) {
    // A plain transfer drops the total once more than the announced size arrives (3000 of 2000
    // shows only 3000). A secure one keeps the total, so its bar can pass 32000.
    const bool with_total = secure_ ? expected_ != 0 : (expected_ != 0 && expected_ >= count);
    if (with_total) {
      status = FormatCounts(texts.Utf8(receiving ? 38 : 41), count, expected_);
      if (view_ != nullptr) {
        // For example, 1500 of 2000 gives a share of 0.75 and a position of 24000.
        const double share = static_cast<double>(count) / static_cast<double>(expected_);
        view_->SetProgress(32000, static_cast<int>(share * 32000));
      }
    } else {
      status = FormatCounts(texts.Utf8(receiving ? 39 : 42), count);
    }
  }
  if (!receiving) {
    ++work_events_;
    const uint64_t now = CurrentClock().TickMs();
    // From the second send event the clock counts as if it had started one
    // interval earlier, so the first interval is not left out of the rate.
    if (work_events_ == 2) start_ms_ -= (now - start_ms_);
    const double seconds = static_cast<double>(now - start_ms_) * 0.001;
    if (work_events_ > 2 && (secure_ ? seconds > 0.0 : seconds > 2.0)) {
      char rate[64];
      std::snprintf(rate, sizeof(rate), " (%0.1f kbytes/s)", static_cast<double>(count) / seconds * 0.001);
      status += rate;
    }
  }
  if (status.size() > kStatusLimit) status.resize(kStatusLimit);
  if (view_ != nullptr) view_->SetStatus(status);
  return status;
}

}  // namespace veltrano::transfer
