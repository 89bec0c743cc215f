// Stands in for GetLocalTime and GetTickCount: today's date, the local time
// of day and a monotonic millisecond tick, behind one seam so that tests can
// set the date and move time on.
#pragma once

#include <chrono>
#include <cstdint>

namespace veltrano {

struct LocalTime {
  int year = 1980;    // e.g. 2026
  int month = 1;      // 1-12
  int day = 1;        // 1-31
  int hour = 0;       // 0-23
  int minute = 0;     // 0-59
  int second = 0;     // 0-59
  int day_of_week = 2;  // 0 = Sunday ... 6 = Saturday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
  // Milliseconds since an arbitrary start; never goes back.
  virtual uint64_t TickMs() const = 0;
};

// The process-wide clock: the system clock unless a test installed another.
const Clock& CurrentClock();

// Installs a clock for the lifetime of the returned guard (tests only).
// REQUIRES: `clock` outlives the guard; guards are not nested across threads.
class ScopedClockOverride {
 public:
  explicit ScopedClockOverride(const Clock* clock);
  ~ScopedClockOverride();
  ScopedClockOverride(const ScopedClockOverride&) = delete;
  ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

 private:
  const Clock* previous_;
};

// A clock that stands still until a test moves it.
class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalTime now, uint64_t tick_ms = 0) : now_(now), tick_ms_(tick_ms) {}
  LocalTime Now() const override { return now_; }
  uint64_t TickMs() const override { return tick_ms_; }
  void Set(LocalTime now) { now_ = now; }
  void Advance(uint64_t ms) { tick_ms_ += ms; }

 private:
  LocalTime now_;
  uint64_t tick_ms_;
};

// Day of the week (0 = Sunday) of a date in the proleptic Gregorian calendar.
int DayOfWeek(int year, int month, int day);

}  // namespace veltrano
