// The rules of the two settings screens apart from any window: the six
// date-check windows between sow events with their row texts and the way a
// typed value is stored, the three boar-text flags, and the sow-entry option.
// IntervalSettingsDialog and SowEntryOptionDialog wire them to their controls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "handheld/datastore/handheld_settings.h"

namespace veltrano::trugo {

inline constexpr int kTransitionPairs = 6;
using TransitionWindowValues = std::array<int16_t, settings_layout::kTransitionWindowCount>;

// Grid column of the window's first and last day.
inline constexpr int kWindowFromColumn = 1;
inline constexpr int kWindowToColumn = 2;

// The row text of pair `pair` (0..5): the two events' texts of TextTable 4
// joined by " -> ", as 8-bit text in the current language.
std::string TransitionText(int pair);

// A typed day count: read as a whole number (not a number reads 0), a
// negative value is 0.
int16_t DayCountFromText(std::string_view text);

// The windows as the screen edits them.
class TransitionWindowEditor {
 public:
  explicit TransitionWindowEditor(const TransitionWindowValues& values) : values_(values) {}

  const TransitionWindowValues& values() const { return values_; }
  int16_t from(int pair) const { return values_[static_cast<size_t>(2 * pair)]; }
  int16_t to(int pair) const { return values_[static_cast<size_t>(2 * pair + 1)]; }

  // A value accepted in grid row `row` (1..6) and column 1 (from) or 2 (to).
  // A from above its to raises the to; a to below its from lowers the from.
  // Other cells change nothing.
  void Commit(int row, int column, std::string_view text);

 private:
  TransitionWindowValues values_;
};

// Bits 0, 1, 2 of the boar-text flags: boar 1, 2, 3.
inline bool BoarTextFlag(uint8_t flags, int boar) { return (flags >> boar & 1) != 0; }
uint8_t BoarTextFlags(bool boar1, bool boar2, bool boar3);

}  // namespace veltrano::trugo
