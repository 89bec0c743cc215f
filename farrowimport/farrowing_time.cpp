/*
 * Turns the registration's "dd?mm?yy hh?mm?ss" texts into moments (seconds since 31 December 1979
 * 00:00) and derives day numbers and rounded minutes from them. ParseTimeStamp checks the date
 * against the month's length, then reads the clock with the same helper that ParseClock uses. It
 * shifts a day count from 1970 by the day count of 31 December 1979. CombineDateTime, DayNumberOf
 * and MinuteOfDay then work on the resulting integers alone.
 */
#include "farrowimport/farrowing_time.h"

#include <string>

namespace veltrano::brovik {
namespace {

// Days from 1 January 1970 to a civil date (proleptic Gregorian).
constexpr int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Counts years from March, so a leap day falls at the end of its year; January and February
  // belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // Eras of 400 years, 146097 days each; for a negative year the subtraction makes the division
  // round down.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// Subtracting this makes 1 January 1980 day number 1.
constexpr int64_t kEpochDays = DaysFromCivil(1979, 12, 31);

constexpr bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Callers have already checked 1 <= month <= 12, which keeps the index inside the table.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Characters `from` and `from`+1 (counted from 1) as a decimal number, or -1.
int TwoDigits(std::string_view text, size_t from) {
  // Needs the text to reach position `from`+1; an empty or short text gives -1.
  if (text.size() < from + 1) return -1;
  const std::string_view part = text.substr(from - 1, 2);
  int value = 0;
  for (char c : part) {
    // A sign or a space is refused too, so " 5" and "-7" give -1.
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

Status NotAMoment(std::string_view what, std::string_view text) {
  return Status::InvalidArgument("'" + std::string(text) + "' is not a valid " + std::string(what));
}

Result<int32_t> ClockAt(std::string_view text, size_t from, std::string_view what, std::string_view whole) {
  const int hour = TwoDigits(text, from);
  const int minute = TwoDigits(text, from + 3);
  const int second = TwoDigits(text, from + 6);
  // A -1 from TwoDigits fails these range checks, so short or non-digit text ends here.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return NotAMoment(what, whole);
  }
  // Example: 01:20:00 gives 3600 + 1200 + 0 = 4800.
  return hour * 3600 + minute * 60 + second;
}

}  // namespace

Result<Moment> ParseTimeStamp(std::string_view text) {
  const int day = TwoDigits(text, 1);
  const int month = TwoDigits(text, 4);
  const int yy = TwoDigits(text, 7);
  // The month is tested before DaysInMonth, so its table index stays in range. yy 00..99 means
  // 2000..2099, and 29.02.07 fails because 2007 is not a leap year.
  if (day < 1 || month < 1 || month > 12 || yy < 0 || day > DaysInMonth(2000 + yy, month)) {
    return NotAMoment("date and time", text);
  }
  const Result<int32_t> clock = ClockAt(text, 10, "date and time", text);
  if (!clock.ok()) return clock.status();
  // Example: 05.03.07 23:50:00 is day number 9926, so the moment is 9926 * 86400 + 85800.
  return (DaysFromCivil(2000 + yy, month, day) - kEpochDays) * kSecondsPerDay + *clock;
}

Result<int32_t> ParseClock(std::string_view text) { return ClockAt(text, 1, "time", text); }

Moment CombineDateTime(Moment base, int32_t clock) {
  // Strips the time of day. With base 23:50:00 and clock 01:20:00, combined lies 4800 s past that
  // midnight, which is earlier than base, so one day is added. An equal clock gives base itself.
  const Moment midnight = base - base % kSecondsPerDay;
  const Moment combined = midnight + clock;
  return combined < base ? combined + kSecondsPerDay : combined;
}

int64_t DayNumberOf(Moment moment) { return moment / kSecondsPerDay; }

int32_t MinuteOfDay(Moment moment) {
  const int64_t seconds = moment % kSecondsPerDay;
  // Adds 0.49 minute (49 * 60 s, scaled by 100) before dividing by 60 * 100. Example: 08:30:31 is
  // 30631 s, and (3063100 + 2940) / 6000 gives 511.
  return static_cast<int32_t>((seconds * 100 + 49 * 60) / 6000);
}

}  // namespace veltrano::brovik
