/*
 * Converts between calendar dates and day numbers, where 1 is 1 January 1980, through day counts
 * since 1970 in the proleptic Gregorian calendar. DayFromDate subtracts kBase and wraps the result
 * to 16 bits. ParseDdmmyy validates the text and the date before converting, and FormatDay adds
 * kBase back and expands a date pattern.
 */
#include "settlement/day_number.h"

#include <cstdio>

#include "platform/base/clock.h"

namespace veltrano::settlement {
namespace {

// Days from 1 January 1970 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counts January and February as months of the previous year, so a leap day falls at the end of
  // the shifted year.
  y -= m <= 2;
  // Splits years into 400-year eras of 146097 days; subtracting 399 first makes the division round
  // down for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year: January (m = 1) gives (153 * 10 + 2) / 5 = 306, so 1 January is
  // day 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count from 1 March of year 0 to 1 January 1970.
  return era * 146097 + doe - 719468;
}

struct Date {
  int year;
  int month;
  int day;
};

// Inverse of DaysFromCivil; it repeats the same era and March-based year steps backwards.
Date CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// Ten years with two leap days (1972, 1976) give 3652 days.
const int64_t kBase = DaysFromCivil(1980, 1, 1);

// DaysFromCivil accepts any month and day and rolls over (31 February counts as early March), so
// parsed text is checked here first. 1900 is not a leap year; 2000 is.
bool IsValidDate(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

}  // namespace

DayNumber DayFromDate(int year, int month, int day) {
  // The cast through uint16_t wraps to 16 bits: 1 January 1980 gives 0 + 1 = 1, 16 September 2069
  // gives 32767, and the following day gives -32768.
  return static_cast<DayNumber>(static_cast<uint16_t>(DaysFromCivil(year, month, day) - kBase + 1));
}

DayNumber ParseDdmmyy(std::string_view text) {
  // Only exactly six ASCII digits pass, so a sign, a space or a letter returns 0.
  if (text.size() != 6) return 0;
  int digits[6];
  for (size_t i = 0; i < 6; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    digits[i] = text[i] - '0';
  }
  int day = digits[0] * 10 + digits[1];
  int month = digits[2] * 10 + digits[3];
  int yy = digits[4] * 10 + digits[5];
  // Pivot at 80: "010100" is read as 2000 and "311299" as 1999.
  int year = yy < 80 ? 2000 + yy : 1900 + yy;
  if (!IsValidDate(year, month, day)) return 0;  // also catches "000000"
  return DayFromDate(year, month, day);
}

// Reads CurrentClock(), so tests that replace the clock control the result.
DayNumber TodayNumber() {
  LocalTime now = CurrentClock().Now();
  return DayFromDate(now.year, now.month, now.day);
}

std::string FormatDay(DayNumber day, std::string_view pattern) {
  // Day 0 gives 31 December 1979, the day before the base.
  Date date = CivilFromDays(kBase + day - 1);
  std::string text;
  char buffer[8];
  size_t i = 0;
  // Counts how many times `c` repeats, starting at position i.
  auto run = [&](char c) {
    size_t n = 0;
    while (i + n < pattern.size() && pattern[i + n] == c) ++n;
    return n;
  };
  while (i < pattern.size()) {
    char c = pattern[i];
    size_t n = (c == 'd' || c == 'm' || c == 'y') ? run(c) : 0;
    if (c == 'd' || c == 'm') {
      int value = c == 'd' ? date.day : date.month;
      // A run of 2 or more prints two digits padded with zero and uses up two letters, so "ddd"
      // prints "01" and then "1".
      size_t take = n >= 2 ? 2 : 1;
      std::snprintf(buffer, sizeof buffer, take == 2 ? "%02d" : "%d", value);
      text += buffer;
      i += take;
    } else if (c == 'y') {
      // Four or more 'y' print the full year; shorter runs, even a single 'y', print two digits:
      // 2002 with "yy" gives "02".
      size_t take = n >= 4 ? 4 : 2;
      if (n < 2) take = 1;
      if (take == 4) {
        std::snprintf(buffer, sizeof buffer, "%04d", date.year);
      } else {
        // Adding 100 before the second modulo keeps the two digits non-negative for negative
        // years.
        std::snprintf(buffer, sizeof buffer, "%02d", ((date.year % 100) + 100) % 100);
      }
      text += buffer;
      i += take;
    } else {
      text += c;
      ++i;
    }
  }
  return text;
}

}  // namespace veltrano::settlement
