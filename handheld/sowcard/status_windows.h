// The dates a main event may take: the status-change day windows of the
// settings, checked against the event before (the state the sow reached)
// and the event after, and the semen collection day of a mating.
#pragma once

#include <cstdint>
#include <string>

#include "handheld/datastore/handheld_settings.h"

namespace veltrano::trugo {

struct WindowCheck {
  bool passed = false;
  // The kind is not allowed after that state (or before that event); the
  // message is shown even by a quiet check.
  bool illegal = false;
  // The window's limit last computed: the first allowed day when the date
  // lay before the window, else the last allowed day.
  int limit_day = 0;
  // What the user is told (8-bit): "Ulovlig hændelse", or the date-window
  // text followed by the first refused day's text. Empty when passed.
  std::string message;
};

class StatusWindows {
 public:
  explicit StatusWindows(const HandheldSettings& settings) : settings_(settings) {}

  // Is `day` a valid date for a new main event of `kind` after the state
  // `status_before` reached on `day_before`?
  WindowCheck CheckStatusWindow(int kind, int day, int status_before, int day_before) const;
  // May an event of `kind` on `day` be followed by the existing event
  // `next_kind` on `next_day`?
  WindowCheck CheckNextEvent(int kind, int day, int next_kind, int next_day) const;

 private:
  WindowCheck Illegal() const;
  std::string LimitText(int message_row, int day) const;

  const HandheldSettings& settings_;
};

// Is `value` a valid semen collection day of month for a mating on
// `event_day`? 0 is valid (none), negative values are not; otherwise a day
// up to 10 days before the mating, in the mating's month or the month before.
bool CheckCollectionDay(int value, int event_day);

}  // namespace veltrano::trugo
