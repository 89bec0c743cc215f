/*
 * Checks the farrowing time functions on worked dates: a stop clock past midnight, a clock equal
 * to the start, day numbers at both ends of the two-digit years, the minute rounding, and the
 * texts that must be refused.
 */
#include "farrowimport/farrowing_time.h"

#include <gtest/gtest.h>

namespace veltrano::brovik {
namespace {

TEST(FarrowingTimeTest, StopAfterMidnightFallsOnTheNextDay) {
  const Result<Moment> start = ParseTimeStamp("05.03.07 23:50:00");
  ASSERT_TRUE(start.ok());
  // 1980 to 2006 holds 27 years with 7 leap days, so 1 January 2007 is day 9863, and 5 March adds
  // 63.
  EXPECT_EQ(DayNumberOf(*start), 9926);
  const Result<int32_t> clock = ParseClock("01:20:00");
  ASSERT_TRUE(clock.ok());
  const Moment stop = CombineDateTime(*start, *clock);
  EXPECT_EQ(DayNumberOf(stop), 9927) << "6 March 2007";
  // 4800 seconds past midnight rounds down to 80.
  EXPECT_EQ(MinuteOfDay(stop), 80);
  // 5400 seconds gives 90, because only 0.49 of a minute is added before rounding down.
  EXPECT_EQ(MinuteOfDay(stop - *start), 90);
}

TEST(FarrowingTimeTest, ClockEqualToTheStartIsTheSameMoment) {
  const Moment start = *ParseTimeStamp("05.03.07 23:50:00");
  const Moment stop = CombineDateTime(start, *ParseClock("23:50:00"));
  EXPECT_EQ(stop, start);
  EXPECT_EQ(MinuteOfDay(stop - start), 0);
  // One second earlier than the start's time of day counts as earlier, so it falls on the next
  // day.
  EXPECT_EQ(DayNumberOf(CombineDateTime(start, *ParseClock("23:49:59"))), 9927);
}

TEST(FarrowingTimeTest, DayNumbersCountFromTheFirstOfJanuary1980) {
  // Twenty years with five leap days make 7305 whole days, so 1 January 2000 is day 7306.
  EXPECT_EQ(DayNumberOf(*ParseTimeStamp("01.01.00 00:00:00")), 7306);
  EXPECT_EQ(DayNumberOf(*ParseTimeStamp("29.02.08 12:00:00")), 10287);
  EXPECT_EQ(DayNumberOf(*ParseTimeStamp("31.12.99 23:59:59")), 43830);
}

TEST(FarrowingTimeTest, MinutesRoundUpFromThirtyOneSeconds) {
  EXPECT_EQ(MinuteOfDay(*ParseClock("08:30:30")), 510);
  EXPECT_EQ(MinuteOfDay(*ParseClock("08:30:31")), 511);
  // 86399 seconds round up to 1440, one past the last minute of a day.
  EXPECT_EQ(MinuteOfDay(*ParseClock("23:59:59")), 1440);
  EXPECT_EQ(MinuteOfDay(*ParseClock("08.30.00")), 510) << "any separator";
}

TEST(FarrowingTimeTest, ImpossibleOrMalformedTextsAreRefused) {
  for (const char* text : {"", "05.03.07", "05.03.07 23:50", "32.01.07 10:00:00", "29.02.07 10:00:00",
                           "00.03.07 10:00:00", "05.13.07 10:00:00", "05.03.07 24:00:00", "05.03.07 10:60:00",
                           "05.03.07 10:00:60", "ab.03.07 10:00:00", " 5.03.07 10:00:00", "05.03.-7 10:00:00"}) {
    const Result<Moment> moment = ParseTimeStamp(text);
    EXPECT_FALSE(moment.ok()) << text;
    if (!moment.ok()) {
      // The refusal's message quotes the whole text, the empty one included.
      EXPECT_NE(moment.status().message().find(text), std::string::npos);
    }
  }
  for (const char* text : {"", "1:20:00", "25:00:00", "01:20", "aa:bb:cc"}) {
    EXPECT_FALSE(ParseClock(text).ok()) << text;
  }
}

}  // namespace
}  // namespace veltrano::brovik
