/*
 * Checks the day-number conversions against std::chrono's calendar. A sweep over every day from 1
 * to kLastDayNumber covers text, date and weekday, a list of fixed texts follows, and parse cases
 * cover the relative, calendar and herd-day forms. The parse tests install a FixedClock through
 * ScopedClockOverride, so TodayDayNumber returns the day each test sets.
 */
#include "handheld/datastore/day_number.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/clock.h"

namespace veltrano::trugo {
namespace {

using namespace std::chrono;

// 31 December 1979 is day 0, so kDayZero + days{n} is the date of day number n.
constexpr sys_days kDayZero = sys_days{year{1979} / December / 31};

year_month_day DateOf(int day) { return year_month_day{kDayZero + days{day}}; }

// Turns a day number into the clock's time, so that SetToday makes TodayDayNumber return that day.
LocalTime LocalTimeOf(int day) {
  const year_month_day d = DateOf(day);
  return LocalTime{static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                   static_cast<int>(static_cast<unsigned>(d.day()))};
}

TEST(DayNumberTest, EveryDayFrom1980To2079AgreesWithTheCalendar) {
  const int last = static_cast<int>((sys_days{year{2079} / December / 31} - kDayZero).count());
  ASSERT_EQ(last, kLastDayNumber);
  for (int day = 1; day <= last; ++day) {
    const year_month_day d = DateOf(day);
    const int dd = static_cast<int>(static_cast<unsigned>(d.day()));
    const int mm = static_cast<int>(static_cast<unsigned>(d.month()));
    // Years 2000 to 2079 give yy - 80 from -80 to -1, so the sweep also covers DayNumberFromDate's
    // negative year indexes.
    const int yy = static_cast<int>(d.year()) % 100;
    char want[8];
    std::snprintf(want, sizeof want, "%02d%02d%02d", dd, mm, yy);
    ASSERT_EQ(FormatDayNumber(day).view(), want) << day;
    ASSERT_EQ(DayNumberFromDate({dd, mm, yy - 80}), day) << want;
    // iso_encoding numbers Monday 1 to Sunday 7, the same scheme WeekdayOfDayNumber uses.
    ASSERT_EQ(WeekdayOfDayNumber(day), static_cast<int>(weekday{sys_days{d}}.iso_encoding())) << day;
  }
}

TEST(DayNumberTest, KnownTexts) {
  struct Case {
    int day;
    const char* text;
  };
  // 32767, the largest int16 a file can hold, is 16 September 2069 and still inside the range.
  for (const Case& c : {Case{1, "010180"}, Case{60, "290280"}, Case{61, "010380"}, Case{366, "311280"},
                        Case{367, "010181"}, Case{7305, "311299"}, Case{7306, "010100"}, Case{32767, "160969"},
                        Case{0, ""}, Case{-5, ""}, Case{kLastDayNumber + 1, ""}}) {
    EXPECT_EQ(FormatDayNumber(c.day).view(), c.text) << c.day;
  }
  // Herd days are day minus base, modulo 10000, with the sign kept. 12500 gives 11500 % 10000 =
  // 1500, and 995 gives -5, which %04d pads to "-005".
  EXPECT_EQ(FormatDayNumber(1500, 1000).view(), "0500");
  EXPECT_EQ(FormatDayNumber(995, 1000).view(), "-005");
  EXPECT_EQ(FormatDayNumber(12500, 1000).view(), "1500");
  EXPECT_EQ(WeekdayOfDayNumber(1), 2);
  EXPECT_EQ(DayNumberFromDate({0, 1, 0}), 0);
  EXPECT_EQ(DayNumberFromDate({32, 1, 0}), 0);
  EXPECT_EQ(DayNumberFromDate({1, 13, 0}), 0);
  EXPECT_EQ(DayNumberFromDate({1, 1, -80}), 7306);  // two-digit year 00 is 2000
}

struct ParseCase {
  std::string text;
  bool allow_future;
  bool valid;
  int day;
};

class ParseDayNumberTest : public ::testing::Test {
 protected:
  void SetToday(int day) { clock_.Set(LocalTimeOf(day)); }
  static void ExpectParses(const std::vector<ParseCase>& cases, int herd_day_base = kHerdDaysOff) {
    for (const ParseCase& c : cases) {
      const ParsedDay parsed = ParseDayNumber(c.text, c.allow_future, herd_day_base);
      EXPECT_EQ(parsed.valid, c.valid) << c.text;
      EXPECT_EQ(parsed.day, c.day) << c.text;
    }
  }
  // clock_ is declared before guard_, so it is built first and outlives the override.
  FixedClock clock_{LocalTime{}};
  ScopedClockOverride guard_{&clock_};
};

TEST_F(ParseDayNumberTest, RelativeForms) {
  SetToday(16000);
  ASSERT_EQ(TodayDayNumber(), 16000);
  // "*-2" is refused while reporting today. "-16000" would be day 0, before day 1, so it is
  // refused with 0. An unreadable number such as "-x" counts as 0 days back.
  ExpectParses({{"", false, true, 0}, {"-", false, true, 16000}, {"*", false, true, 16000},
                {"-0", false, true, 16000}, {"-1", false, true, 15999}, {"*7", false, true, 15993},
                {"*-1", false, true, 16001}, {"-x", false, true, 16000}, {"*-2", false, false, 16000},
                {"-15999", false, true, 1}, {"-16000", false, false, 0}, {"-99999999999", false, false, 0}});
}

TEST_F(ParseDayNumberTest, CalendarForm) {
  SetToday(16000);
  // Built from FormatDayNumber, so they stay the day after and two days after the set today.
  const std::string tomorrow(FormatDayNumber(16001).view());
  const std::string after(FormatDayNumber(16002).view());
  // "290281" fails even with allow_future, because 1981 has no 29 February and the read-back gives
  // 010381. "290284" is 29 + 31 + 1460 + 1 = 1521.
  ExpectParses({{"290281", true, false, 0}, {"290284", true, true, 1521}, {"010180", true, true, 1},
                {"290280", false, true, 60}, {"300280", false, false, 0}, {"310480", false, false, 0},
                {"000180", false, false, 0}, {"011380", false, false, 0}, {"0101", false, false, 0},
                {"01a180", false, false, 0}, {tomorrow, false, true, 16001}, {after, false, false, 0},
                {after, true, true, 16002}});
}

TEST_F(ParseDayNumberTest, HerdDayForm) {
  SetToday(12500);
  // With base 1000 and today 12500, "2000" is 3000, moved to 13000, which is after tomorrow.
  // "9600" is 10600, within 5000 days, so it stays. "290284" takes the calendar path but reads
  // back as herd day 0521 and is refused.
  ExpectParses({{"0500", false, true, 11500}, {"2000", false, false, 0}, {"2000", true, true, 13000},
                {"9600", false, true, 10600}, {"290284", true, false, 0}},
               1000);
}

}  // namespace
}  // namespace veltrano::trugo
