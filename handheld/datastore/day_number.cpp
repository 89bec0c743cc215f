/*
 * Converts between day numbers and their DDMMYY or herd-day texts, and reads typed dates.
 * FormatDayNumber and DayNumberFromDate share the month table and count every fourth year from
 * 1980 as a leap year. That matches the calendar through 2079 because 2000 is a leap year.
 * ParseDayNumber takes today from TodayDayNumber and accepts a calendar text only if formatting
 * the computed day gives the same six characters back.
 */
#include "handheld/datastore/day_number.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/clock.h"

namespace veltrano::trugo {
namespace {

// Days before month m in a common year, indexed 1 to 12; index 0 is unused, and index 3 is 59.
constexpr int kDaysBeforeMonth[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at the start of `text` as the C library's atol reads it
// (leading blanks, a sign, digits); 0 when there is none.
long LeadingNumber(std::string_view text) {
  // strtol needs a zero-terminated string, which a string_view does not guarantee.
  const std::string copy(text);
  const long value = std::strtol(copy.c_str(), nullptr, 10);
  return value;
}

}  // namespace

DayText FormatDayNumber(int day, int HerdDayBase) {
  DayText out;
  if (day < 1) return out;
  if (HerdDayBase >= 0) {
    std::snprintf(out.text, sizeof out.text, "%04d", (day - HerdDayBase) % 10000);
    return out;
  }
  if (day > kLastDayNumber) return out;
  // y is a first guess at years since 1980 and r the day of that year. In a year divisible by 4
  // the subtraction also removes that year's 29 February. Before it (r below 60) the +1 puts it
  // back, and r == 60 is then 29 February itself; from 1 March r stays one short, which fits the
  // common-year table. Day 60: r = 59, becomes 60, leap = 1, giving month 2, day 29.
  int y = day / 365;
  int r = day - 365 * y - y / 4 - 1;
  int leap = 0;
  if (r < 60 && y % 4 == 0) {
    r = r + 1;
    if (r == 60) leap = 1;
  }
  // Near a year's end the guess is one year too many: day 366 gives y = 1, r = 0, corrected to y =
  // 0, r = 365, which is 31 December 1980.
  if (r < 1) {
    y = y - 1;
    r = r + 365;
  }
  int month = 1;
  for (int m = 12; m >= 2; --m) {
    if (kDaysBeforeMonth[m] < r - leap) {
      month = m;
      break;
    }
  }
  const int day_of_month = r - kDaysBeforeMonth[month];
  // Years 0 to 19 since 1980 show as 80 to 99; later years restart at 00, so day 7306 shows as
  // 010100.
  const int year_digits = y < 20 ? 80 + y : y - 20;
  const int pairs[3] = {day_of_month, month, year_digits};
  for (int i = 0; i < 3; ++i) {
    out.text[2 * i] = static_cast<char>('0' + pairs[i] / 10 % 10);
    out.text[2 * i + 1] = static_cast<char>('0' + pairs[i] % 10);
  }
  return out;
}

int DayNumberFromDate(const WorkingDate& date) {
  // Only the ranges are checked, so 31 February gives a day in March.
  if (date.day == 0 || date.day > 31 || date.month == 0 || date.month > 12) return 0;
  int y = date.year_index;
  if (y < 0) y += 100;
  // 1 + y/4 counts the leap days before year y, plus this year's 29 February when y is divisible
  // by 4; that extra day is taken off for January and February. For 1 March 1980: 1 + 59 + 0 + 1 =
  // 61.
  int leap_days = 1 + y / 4;
  if (date.month < 3 && y % 4 == 0) leap_days -= 1;
  return date.day + kDaysBeforeMonth[date.month] + 365 * y + leap_days;
}

int TodayDayNumber() {
  const LocalTime now = CurrentClock().Now();
  // A year of 2024 gives -56, which DayNumberFromDate turns into 44.
  return DayNumberFromDate(WorkingDate{now.day, now.month, now.year % 100 - 80});
}

int WeekdayOfDayNumber(int day) { return day % 7 + 1; }

ParsedDay ParseDayNumber(std::string_view text, bool allow_future, int HerdDayBase) {
  if (text.empty()) return ParsedDay{true, 0};
  const int today = TodayDayNumber();

  if (text[0] == '-' || text[0] == '*') {
    if (text.size() == 1) return ParsedDay{true, today};
    const long n = LeadingNumber(text.substr(1));
    // An n of -1 means tomorrow; anything lower is refused but reports today as the day.
    if (n < -1) return ParsedDay{false, today};
    const long day = today - n;
    // Further back than 1 January 1980 is no day at all.
    if (day < 1) return ParsedDay{false, 0};
    return ParsedDay{true, static_cast<int>(day)};
  }

  if (HerdDayBase >= 0 && text.size() <= 4) {
    const long number = LeadingNumber(text);
    long v = number + HerdDayBase;
    // A herd day more than 5000 days before today is moved into today's 10000-day cycle. With base
    // 1000 and today 12500, "0500" gives 1500, then 500 + 1000 + 10000 = 11500.
    if (v < today - 5000) v = number + HerdDayBase + 10000L * ((today - HerdDayBase) / 10000);
    if (!allow_future && v > today + 1) v = 0;
    if (v < 1) return ParsedDay{false, 0};
    return ParsedDay{true, static_cast<int>(v)};
  }

  // Six leading digits are required; characters after the sixth are looked at neither here nor by
  // the read-back check.
  if (text.size() < 6) return ParsedDay{false, 0};
  for (int i = 0; i < 6; ++i) {
    if (!IsDigit(text[static_cast<size_t>(i)])) return ParsedDay{false, 0};
  }
  const auto pair = [&](int at) { return (text[static_cast<size_t>(at)] - '0') * 10 + (text[static_cast<size_t>(at) + 1] - '0'); };
  const WorkingDate date{pair(0), pair(2), pair(4) - 80};
  if (date.day < 1 || date.day > 31 || date.month < 1 || date.month > 12) return ParsedDay{false, 0};
  int result = DayNumberFromDate(date);
  // Testing result - 1 > today leaves tomorrow allowed.
  if (!allow_future && result - 1 > today) result = 0;
  // The date must read back as typed: rejects 30 February and its kin, and
  // in herd-day mode every calendar text.
  if (result > 0 && FormatDayNumber(result, HerdDayBase).view() != text.substr(0, 6)) result = 0;
  return ParsedDay{result > 0, result};
}

}  // namespace veltrano::trugo
