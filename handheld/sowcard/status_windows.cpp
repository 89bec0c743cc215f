#include "handheld/sowcard/status_windows.h"

#include <cstdio>
#include <string_view>

#include "handheld/datastore/day_number.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {
namespace {

constexpr int kMessageTable = 3;
constexpr int kIllegalEventRow = 9;  // "Ulovlig hændelse"
constexpr int kMustBeLaterRow = 10;  // "Datoen skal være senere end d. "
constexpr int kMustBeBeforeRow = 11; // "Datoen skal være før end d. "

// The window of a change from `from` (a state, or an event's kind) to
// `to`; -1 when the change is not allowed. With `from_entry` the entered
// state counts (only new events follow it).
int WindowOf(int from, int to, bool from_entry) {
  if (from == 1 && to == 2) return from_entry ? 0 : -1;
  if (from == 2 && to == 2) return 1;
  if (from == 2 && to == 3) return 2;
  if (from == 3 && to == 4) return 3;
  if (from == 4 && to == 4) return 4;
  if (from == 4 && to == 2) return 5;
  return -1;
}

struct DateParts {
  int day = 0, month = 0, year_index = 0;
};

// The calendar date of a day number, whatever the herd-day display.
DateParts PartsOf(int day) {
  const DayText text = FormatDayNumber(day, kHerdDaysOff);
  const std::string_view t = text.view();
  if (t.size() != 6) return {};
  auto pair = [&](size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
  const int yy = pair(4);
  return {pair(0), pair(2), yy >= 80 ? yy - 80 : yy + 20};
}

}  // namespace

WindowCheck StatusWindows::Illegal() const {
  WindowCheck c;
  c.illegal = true;
  c.message = std::string(TableText(kMessageTable, kIllegalEventRow));
  return c;
}

std::string StatusWindows::LimitText(int message_row, int day) const {
  return std::string(TableText(kMessageTable, message_row)) +
         std::string(FormatDayNumber(day, settings_.HerdDayBase).view());
}

WindowCheck StatusWindows::CheckStatusWindow(int kind, int day, int status_before, int day_before) const {
  const int w = WindowOf(status_before, kind, true);
  if (w < 0) return Illegal();
  const int min = settings_.TransitionWindows[static_cast<size_t>(2 * w)];
  const int max = settings_.TransitionWindows[static_cast<size_t>(2 * w + 1)];
  WindowCheck c;
  const int lower = day_before + min;
  if (day < lower) {
    c.limit_day = lower;
    c.message = LimitText(kMustBeLaterRow, lower - 1);
    return c;
  }
  const int upper = day_before + max;
  c.limit_day = upper;
  if (day > upper) {
    c.message = LimitText(kMustBeBeforeRow, upper + 1);
    return c;
  }
  c.passed = true;
  return c;
}

WindowCheck StatusWindows::CheckNextEvent(int kind, int day, int next_kind, int next_day) const {
  const int w = WindowOf(kind, next_kind, false);
  if (w < 0) return Illegal();
  const int min = settings_.TransitionWindows[static_cast<size_t>(2 * w)];
  const int max = settings_.TransitionWindows[static_cast<size_t>(2 * w + 1)];
  WindowCheck c;
  const int lower = next_day - max;
  if (day < lower) {
    c.limit_day = lower;
    c.message = LimitText(kMustBeLaterRow, lower - 1);
    return c;
  }
  const int upper = next_day - min;
  c.limit_day = upper;
  if (day > upper) {
    c.message = LimitText(kMustBeBeforeRow, upper + 1);
    return c;
  }
  c.passed = true;
  return c;
}

bool CheckCollectionDay(int value, int event_day) {
  if (value == 0) return true;
  if (value < 0) return false;
  const int d = PartsOf(event_day).day;
  if (value <= d) return d - value <= 10;
  if (d > 10) return false;
  const DateParts before = PartsOf(event_day - 10);
  if (value < before.day) return false;
  // A valid date of that month: the day number of it shows the same day.
  if (value > 31) return false;
  const int candidate = DayNumberFromDate({value, before.month, before.year_index});
  return candidate > 0 && PartsOf(candidate).day == value && PartsOf(candidate).month == before.month;
}

}  // namespace veltrano::trugo
