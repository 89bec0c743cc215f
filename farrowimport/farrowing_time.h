// Moments of a farrowing registration and the day numbers and minutes the
// registration records store. A moment is a count of seconds since
// 31 December 1979 00:00, so its day number (1 = 1 January 1980) is the
// whole days it holds.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/status.h"

namespace veltrano::brovik {

using Moment = int64_t;
inline constexpr int64_t kSecondsPerDay = 86400;

// "dd?mm?yy hh?mm?ss" (any character where ? stands; year 2000 + yy) to a
// moment. kInvalidArgument names the text when a part is not a number or
// the date or time is impossible.
Result<Moment> ParseTimeStamp(std::string_view text);

// "hh?mm?ss" to the seconds since midnight, with the same errors.
Result<int32_t> ParseClock(std::string_view text);

// The calendar day of `base` at `clock`, one day later when the clock is
// earlier than base's time of day: the result lies in [base, base + 24 h).
Moment CombineDateTime(Moment base, int32_t clock);

// Whole days since 31 December 1979 00:00. REQUIRES: moment >= 0.
int64_t DayNumberOf(Moment moment);

// The minute of the day rounded as the records want it: seconds / 60 + 0.49,
// rounded down (08:30:30 gives 510, 08:30:31 gives 511). For a length under
// a day it gives the length in minutes.
int32_t MinuteOfDay(Moment moment);

}  // namespace veltrano::brovik
