// Day numbers of the settlement download: 1 = 1 January 1980, held and
// compared as signed 16-bit values (1 January 1980 to 16 September 2069),
// with the ddmmyy parsing and the date texts the requests use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrano::settlement {

using DayNumber = int16_t;

// The day number of a calendar date, wrapped to 16 bits as stored.
// REQUIRES: a valid date.
DayNumber DayFromDate(int year, int month, int day);

// "ddmmyy" to a day number; 0 when the text is not six digits, not above 0,
// or no calendar date. yy below 80 is 20yy, else 19yy.
DayNumber ParseDdmmyy(std::string_view text);

// Today from CurrentClock().
DayNumber TodayNumber();

// The date of `day` (1 January 1980 + day - 1) in `pattern`: "d", "dd", "m",
// "mm", "yy" and "yyyy" are replaced, every other character stands as it is.
std::string FormatDay(DayNumber day, std::string_view pattern);

inline std::string DayToDdmmyy(DayNumber day) { return FormatDay(day, "ddmmyy"); }
inline std::string DayToYyyymmdd(DayNumber day) { return FormatDay(day, "yyyymmdd"); }
inline std::string DayToDdMmYyyy(DayNumber day) { return FormatDay(day, "dd-mm-yyyy"); }
inline std::string DayToYyyyMmDd(DayNumber day) { return FormatDay(day, "yyyy-mm-dd"); }

// The first day of the site service for Danish Crown ("011002").
constexpr DayNumber kCutOverDay = 8310;

}  // namespace veltrano::settlement
