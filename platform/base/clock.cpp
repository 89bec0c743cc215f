/*
 * Gives the process one clock that tests can replace. The default is a system clock built on
 * localtime_r and steady_clock, reached through an atomic pointer. ScopedClockOverride swaps a
 * test's clock into that pointer and restores the previous one when it is destroyed. DayOfWeek
 * works out weekdays with the std::chrono calendar types.
 */
#include "platform/base/clock.h"

#include <atomic>
#include <ctime>

namespace veltrano {

namespace {

class SystemClock : public Clock {
 public:
  LocalTime Now() const override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills a tm the caller owns, so concurrent Now calls do not share a static
    // buffer. tm_year counts from 1900 and tm_mon from 0.
    localtime_r(&t, &tm);
    LocalTime now;
    now.year = tm.tm_year + 1900;
    now.month = tm.tm_mon + 1;
    now.day = tm.tm_mday;
    now.hour = tm.tm_hour;
    now.minute = tm.tm_min;
    now.second = tm.tm_sec;
    now.day_of_week = tm.tm_wday;
    return now;
  }

  uint64_t TickMs() const override {
    using namespace std::chrono;
    // steady_clock never goes back, as the TickMs contract requires.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

const SystemClock kSystemClock;
std::atomic<const Clock*> g_clock{&kSystemClock};

}  // namespace

const Clock& CurrentClock() { return *g_clock.load(std::memory_order_acquire); }

// exchange returns the clock in force, which the destructor puts back, so nested guards on one
// thread unwind in order.
ScopedClockOverride::ScopedClockOverride(const Clock* clock)
    : previous_(g_clock.exchange(clock, std::memory_order_acq_rel)) {}

ScopedClockOverride::~ScopedClockOverride() { g_clock.store(previous_, std::memory_order_release); }

int DayOfWeek(int year, int month, int day) {
  using namespace std::chrono;
  const sys_days d = year_month_day{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                    std::chrono::day(static_cast<unsigned>(day))};
  // c_encoding counts 0 as Sunday. For example, 2002-09-15 gives 0.
  return static_cast<int>(weekday(d).c_encoding());
}

}  // namespace veltrano
