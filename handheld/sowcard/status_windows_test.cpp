/*
 * Tests the status-change windows: whether an event of one kind may follow another, how many days
 * after it the event must fall, and which days a collection entry may name. A failed check carries
 * a message made of a table-3 text and the offending day, plus the limit day that was crossed.
 */
#include "handheld/sowcard/status_windows.h"

#include <gtest/gtest.h>

#include "handheld/datastore/day_number.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {
namespace {

// The expected message for a failed window check: text row `row` of table 3 followed by the
// formatted day.
std::string Text(int row, int day) {
  return std::string(TableText(3, row)) + std::string(FormatDayNumber(day).view());
}

TEST(StatusWindowsTest, AFarrowingMustFallWithinTheDefaultWindowAfterItsMating) {
  const HandheldSettings settings;
  const StatusWindows windows(settings);
  const int d = 16000;
  // Day 106 is one day before the window of 107..123 days opens, so the limit reported is its
  // first allowed day, d + 107.
  WindowCheck early = windows.CheckStatusWindow(3, d + 106, 2, d);
  EXPECT_FALSE(early.passed);
  EXPECT_EQ(early.message, Text(10, d + 106));
  EXPECT_EQ(early.limit_day, d + 107);
  // Day 124 is one past the window's end; this gives the other message row (11) and the last
  // allowed day.
  WindowCheck late = windows.CheckStatusWindow(3, d + 124, 2, d);
  EXPECT_FALSE(late.passed);
  EXPECT_EQ(late.message, Text(11, d + 124));
  EXPECT_EQ(late.limit_day, d + 123);
  EXPECT_TRUE(windows.CheckStatusWindow(3, d + 115, 2, d).passed);

  // A weaning after a farrowing: 0..35 days; the limit is the window's end.
  WindowCheck weaning = windows.CheckStatusWindow(4, d + 40, 3, d);
  EXPECT_FALSE(weaning.passed);
  EXPECT_EQ(weaning.limit_day, d + 35);

  // Kinds that may not follow: said even to a quiet caller.
  for (auto [before, kind] : {std::pair{1, 3}, {3, 2}, {5, 2}, {2, 4}}) {
    WindowCheck c = windows.CheckStatusWindow(kind, d, before, d - 10);
    EXPECT_TRUE(c.illegal) << before << " -> " << kind;
    EXPECT_EQ(c.message, TableText(3, 9));
  }
}

TEST(StatusWindowsTest, AMovedEventMustStillReachTheEventAfterIt) {
  const HandheldSettings settings;
  const StatusWindows windows(settings);
  const int farrowing = 16115;
  EXPECT_TRUE(windows.CheckNextEvent(2, 16000, 3, farrowing).passed);
  // Moving the mating to 106 days before the farrowing leaves the farrowing too late after it. The
  // message is therefore row 11, the reverse of the direct check.
  WindowCheck too_close = windows.CheckNextEvent(2, farrowing - 106, 3, farrowing);
  EXPECT_FALSE(too_close.passed);
  EXPECT_EQ(too_close.message, Text(11, farrowing - 106));
  WindowCheck too_far = windows.CheckNextEvent(2, farrowing - 124, 3, farrowing);
  EXPECT_EQ(too_far.message, Text(10, farrowing - 124));
  EXPECT_TRUE(windows.CheckNextEvent(2, 16000, 1, 16010).illegal);
}

// A value is a day of the month: days up to today count, and so do the last ten days of the month
// before. From 3 August that means 24..31 July, and from 15 March it means 5..15.
TEST(StatusWindowsTest, CollectionDaysReachTenDaysBackIntoTheMonthBefore) {
  // 3 August 2024 follows 31-day July; 15 March 2024.
  const int august3 = DayNumberFromDate({3, 8, 44});
  const int march15 = DayNumberFromDate({15, 3, 44});
  // Ten days before 3 March reaches back to 22 February, so 29 is allowed and 30 names no day.
  const int march3 = DayNumberFromDate({3, 3, 44});  // February 2024 has 29 days
  struct Case {
    int value;
    int day;
    bool valid;
  } cases[] = {
      {0, august3, true},   {-1, august3, false}, {1, august3, true},  {3, august3, true},
      {24, august3, true},  {28, august3, true},  {31, august3, true}, {23, august3, false},
      {4, august3, false},  {5, march15, true},   {4, march15, false}, {15, march15, true},
      {16, march15, false}, {30, march3, false},  {29, march3, true},  {300, august3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckCollectionDay(c.value, c.day), c.valid) << c.value << " for day " << c.day;
  }
}

}  // namespace
}  // namespace veltrano::trugo
