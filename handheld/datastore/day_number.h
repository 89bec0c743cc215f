// Day numbers: every date of the handheld is a count of days with
// 1 = 1 January 1980 (a Tuesday), 0 = no date, stored as int16 in the files.
// Shown and typed as DDMMYY, or as a four-digit herd day when the settings
// hold a herd-day base.
#pragma once

#include <cstdint>
#include <string_view>

#include "handheld/datastore/handheld_settings.h"

namespace veltrano::trugo {

// 31 December 2079: the last day the two-digit year texts can show.
inline constexpr int kLastDayNumber = 36525;

// The display text of a day: DDMMYY (year digits at bytes 4-5), a four-digit
// herd day, or empty; always zero-terminated within its 7 bytes.
struct DayText {
  char text[7] = {};
  std::string_view view() const { return std::string_view(text); }
};

// With `HerdDayBase` >= 0 the text is "%04d" of (day - base) remainder
// 10000; otherwise DDMMYY. Days below 1 and after kLastDayNumber give an
// empty text.
DayText FormatDayNumber(int day, int HerdDayBase = kHerdDaysOff);

// A calendar date as the conversions take it: year_index = years since 1980
// (two-digit years 00-79 may also be given as -80..-1).
struct WorkingDate {
  int day = 0;         // 1..31
  int month = 0;       // 1..12
  int year_index = 0;  // two-digit year - 80
};

// The day number of `date`; 0 when the day is 0 or above 31 or the month is
// 0 or above 12.
int DayNumberFromDate(const WorkingDate& date);

// Today's day number from the process clock.
int TodayDayNumber();

// 1 = Monday ... 7 = Sunday.
int WeekdayOfDayNumber(int day);

struct ParsedDay {
  bool valid = false;
  int day = 0;  // the day read; 0 for the empty text and for most refusals
};

// Reads a typed date: "" (no date, valid), "-N" or "*N" (N days before today;
// "*-1" is tomorrow), a herd day of at most four characters when
// `HerdDayBase` >= 0 (taken in the 10000-day cycle nearest today), or
// DDMMYY. Unless `allow_future`, days after tomorrow are refused. A valid
// result is never below 1.
ParsedDay ParseDayNumber(std::string_view text, bool allow_future, int HerdDayBase = kHerdDaysOff);

}  // namespace veltrano::trugo
