/*
 * Checks ParseDdmmyy against chosen dates that cover leap years, the year pivot, the signed 16-bit
 * limit and rejected texts. Also checks FormatDay's patterns, a format-and-parse round trip over
 * every positive day, and that TodayNumber follows a clock set by the test.
 */
#include "settlement/day_number.h"

#include <gtest/gtest.h>

#include "platform/base/clock.h"

namespace veltrano::settlement {
namespace {

TEST(DayNumberTest, ParseDdmmyy) {
  // Each text with its expected day number; 0 means the text is rejected.
  const struct {
    const char* text;
    DayNumber day;
  } cases[] = {
      {"010180", 1},
      {"020180", 2},
      {"010181", 367},                       // 1980 is a leap year
      {"010100", 7306},                      // year digits 00 are 2000
      {"011002", 8310},                      // the cut-over day
      {"150902", 8294},
      {"290200", 7365},                      // 2000 is a leap year
      {"160969", 32767},                     // the last day a signed 16-bit number holds
      {"311299", 7305},                      // 99 is 1999
      {"310202", 0}, {"290201", 0}, {"000000", 0}, {"320102", 0}, {"011302", 0}, {"010002", 0},
      {"01102", 0}, {"0110020", 0}, {"", 0}, {"01a002", 0}, {"+11002", 0}, {" 11002", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDdmmyy(c.text), c.day) << c.text;
  }
}

TEST(DayNumberTest, FormatDayPatterns) {
  EXPECT_EQ(FormatDay(8310, "ddmmyy"), "011002");
  EXPECT_EQ(FormatDay(8310, "yyyymmdd"), "20021001");
  EXPECT_EQ(FormatDay(8310, "dd-mm-yyyy"), "01-10-2002");
  EXPECT_EQ(FormatDay(8310, "yyyy-mm-dd"), "2002-10-01");
  EXPECT_EQ(FormatDay(kCutOverDay - 1, "yyyymmdd"), "20020930");
  EXPECT_EQ(FormatDay(1, "dd-mm-yyyy"), "01-01-1980");
  // Day 0 is below the parsable range but still formats as the day before 1 January 1980.
  EXPECT_EQ(FormatDay(0, "dd-mm-yyyy"), "31-12-1979");
  EXPECT_EQ(FormatDay(32767, "ddmmyy"), "160969");
  // Single letters print without padding, and other characters are copied as they are.
  EXPECT_EQ(FormatDay(8310, "d/m yy"), "1/10 02");
  EXPECT_EQ(DayToYyyymmdd(7306), "20000101");
  EXPECT_EQ(DayToDdMmYyyy(7365), "29-02-2000");
  EXPECT_EQ(DayToYyyyMmDd(8294), "2002-09-15");
  EXPECT_EQ(DayToDdmmyy(8294), "150902");
}

TEST(DayNumberTest, RoundTripOverTheWholeRange) {
  // The loop stops at 32767, the largest value an int16_t holds; every day up to it must survive
  // DayToDdmmyy then ParseDdmmyy.
  for (int day = 1; day <= 32767; ++day) {
    auto d = static_cast<DayNumber>(day);
    ASSERT_EQ(ParseDdmmyy(DayToDdmmyy(d)), d) << day;
  }
}

TEST(DayNumberTest, TodayFollowsTheClock) {
  FixedClock clock(LocalTime{2002, 10, 20, 12, 0, 0, 0});
  ScopedClockOverride guard(&clock);
  EXPECT_EQ(TodayNumber(), ParseDdmmyy("201002"));
  clock.Set(LocalTime{2000, 3, 1, 0, 0, 0, 3});
  // 1 March 2000 follows 29 February (7365), so the answer is 7366.
  EXPECT_EQ(TodayNumber(), 7366);
}

}  // namespace
}  // namespace veltrano::settlement
