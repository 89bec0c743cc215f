/*
 * Checks that an override is seen through CurrentClock and undone when its guard ends. It also
 * checks that the system tick does not go back and that DayOfWeek gives the right day for known
 * dates.
 */
#include "platform/base/clock.h"

#include <gtest/gtest.h>

namespace veltrano {
namespace {

TEST(ClockTest, OverrideIsSeenAndUndone) {
  const Clock* system = &CurrentClock();
  FixedClock fixed(LocalTime{2002, 9, 15, 8, 30, 0, 0}, 1000);
  {
    ScopedClockOverride guard(&fixed);
    EXPECT_EQ(CurrentClock().Now().year, 2002);
    // The tick starts at 1000 and Advance(250) takes it to 1250 as read through CurrentClock. This
    // shows the guard installs the object itself, not a copy.
    fixed.Advance(250);
    EXPECT_EQ(CurrentClock().TickMs(), 1250u);
  }
  EXPECT_EQ(&CurrentClock(), system);
}

TEST(ClockTest, SystemTickNeverGoesBack) {
  const uint64_t a = CurrentClock().TickMs();
  const uint64_t b = CurrentClock().TickMs();
  EXPECT_LE(a, b);
}

TEST(ClockTest, DayOfWeekOfKnownDates) {
  EXPECT_EQ(DayOfWeek(1980, 1, 1), 2);   // a Tuesday
  EXPECT_EQ(DayOfWeek(2002, 9, 15), 0);  // a Sunday
  EXPECT_EQ(DayOfWeek(2000, 2, 29), 2);  // leap day, a Tuesday
}

}  // namespace
}  // namespace veltrano
