/*
 * Rules behind the date-check screen with no window involved: row texts built from TextTable 4,
 * typed day counts clamped to 0..32767, an editor that keeps each pair's from no higher than its
 * to, and the boar-text bit mask.
 */
#include "handheld/shell/settings_screen_rules.h"

#include <algorithm>

#include "handheld/resources/texts/text_table.h"
#include "platform/base/text.h"

namespace veltrano::trugo {

namespace {

constexpr int kEventTable = 4;
// The TextTable 4 rows of the two events of each pair.
constexpr std::array<std::array<int, 2>, kTransitionPairs> kPairEvents = {
    {{1, 2}, {2, 2}, {2, 3}, {3, 4}, {4, 4}, {4, 2}}};

}  // namespace

std::string TransitionText(int pair) {
  if (pair < 0 || pair >= kTransitionPairs) return {};
  const auto& events = kPairEvents[static_cast<size_t>(pair)];
  return std::string(TableText(kEventTable, events[0])) + " -> " + std::string(TableText(kEventTable, events[1]));
}

int16_t DayCountFromText(std::string_view text) {
  const int64_t value = LeadingInteger(text);
  // Clamped on 64 bits before narrowing: "-5" gives 0, "40000" gives 32767.
  return static_cast<int16_t>(std::clamp<int64_t>(value, 0, INT16_MAX));
}

void TransitionWindowEditor::Commit(int row, int column, std::string_view text) {
  if (row < 1 || row > kTransitionPairs) return;
  if (column != kWindowFromColumn && column != kWindowToColumn) return;
  const int16_t value = DayCountFromText(text);
  // Pair row-1 lives at indices 2(row-1) and 2(row-1)+1; row 3 edits indices 4 and 5.
  int16_t& from = values_[static_cast<size_t>(2 * (row - 1))];
  int16_t& to = values_[static_cast<size_t>(2 * (row - 1) + 1)];
  if (column == kWindowFromColumn) {
    from = value;
    if (from > to) to = from;
  } else {
    to = value;
    if (to < from) from = to;
  }
}

uint8_t BoarTextFlags(bool boar1, bool boar2, bool boar3) {
  return static_cast<uint8_t>((boar1 ? 1 : 0) | (boar2 ? 2 : 0) | (boar3 ? 4 : 0));
}

}  // namespace veltrano::trugo
