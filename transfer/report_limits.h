// What one report may cost. The server answers every other automation call
// only after a report, so a script may not hold it for long nor take memory
// without bound; a report that goes past a limit stops with a
// ReportLimitError (no PDF is written). The limits are far above what a
// herd's reports need (a 1,000-page report of tables draws about 200,000
// items in a few seconds) and are listed in docs/report-script.md.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/base/clock.h"

namespace veltrano::transfer {

struct ReportLimits {
  // From the start of the script to the last page written.
  std::chrono::seconds time{120};
  size_t pages = 10'000;
  // Texts, shapes and pictures drawn on all pages.
  size_t items = 1'000'000;
  // Characters of drawn texts, and of the cells of one table.
  size_t text_chars = 32'000'000;
  // Rows (the header row included) times columns of one table.
  size_t table_cells = 500'000;
  // Distinct fonts (name, size, bold) measured.
  size_t fonts = 1'000;
  // Letterhead pictures held: the pixels of each distinct picture.
  size_t picture_bytes = 64u << 20;
};

// The end of a report's time, on the process clock (platform/base/clock.h),
// looked at between script lines and between the items a page paints.
class ReportDeadline {
 public:
  // One that never passes.
  ReportDeadline() = default;
  explicit ReportDeadline(std::chrono::milliseconds time)
      : end_ms_(CurrentClock().TickMs() + static_cast<uint64_t>(std::max<int64_t>(0, time.count()))) {}

  bool Passed() const { return end_ms_ != kNever && CurrentClock().TickMs() >= end_ms_; }
  // The time left (none once passed; the most a duration holds for one
  // that never passes), for work that must end within the report's time.
  std::chrono::milliseconds Left() const {
    if (end_ms_ == kNever) return std::chrono::milliseconds::max();
    const uint64_t now = CurrentClock().TickMs();
    return std::chrono::milliseconds(now >= end_ms_ ? 0 : static_cast<int64_t>(end_ms_ - now));
  }

 private:
  static constexpr uint64_t kNever = UINT64_MAX;
  uint64_t end_ms_ = kNever;
};

class ReportLimitError : public std::runtime_error {
 public:
  explicit ReportLimitError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace veltrano::transfer
