// The rules of the language screen apart from any window: where each of the
// 16 languages sits in the 6 x 6 flag grid, which check box is ticked, which
// language a tapped box stands for (the screen stores the choice). LanguageDialog
// wires these rules to its grid; tests drive them directly.
#pragma once

#include <optional>


namespace veltrano::trugo {

inline constexpr int kLanguageGridRows = 6;
inline constexpr int kLanguageGridColumns = 6;
inline constexpr int kLanguageColumnWidths[kLanguageGridColumns] = {36, 40, 36, 40, 36, 40};
inline constexpr int kLanguageRowHeight = 36;

struct LanguageCell {
  int row = 0;
  int column = 0;
  bool operator==(const LanguageCell&) const = default;
};

// The flag cell of language k and its check-box cell beside it; none for a
// number outside 0..15 (index 16, the empty text column, ticks nothing).
std::optional<LanguageCell> FlagCellOf(int language);
std::optional<LanguageCell> CheckCellOf(int language);

// The language whose pair holds the cell, or none for the grey cells after
// the last language.
std::optional<int> LanguageAt(int row, int column);

// The ticked box, moved by the user's taps.
class LanguageChoice {
 public:
  explicit LanguageChoice(int language_index) : ticked_(CheckCellOf(language_index)) {}

  const std::optional<LanguageCell>& ticked() const { return ticked_; }

  // The user ticked or cleared the box at (row, column): that box becomes the
  // ticked one (tapping the ticked box leaves it ticked) and the language of
  // its pair is returned. None, and nothing changes, for a cell that is not a
  // language's check box.
  std::optional<int> Tap(int row, int column);

 private:
  std::optional<LanguageCell> ticked_;
};

}  // namespace veltrano::trugo
