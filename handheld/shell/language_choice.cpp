/*
 * Puts three languages on each grid row: each has a flag cell in an even column and its check box
 * in the odd column beside it. LanguageAt maps either cell of a pair back to its language.
 */
#include "handheld/shell/language_choice.h"

#include "handheld/resources/texts/language.h"

namespace veltrano::trugo {

namespace {

constexpr int kLanguagesPerRow = 3;

}  // namespace

std::optional<LanguageCell> FlagCellOf(int language) {
  if (language < 0 || language >= kLanguageCount) return std::nullopt;
  // For example, language 13 sits on row 13/3 = 4, with its flag in column 2*(13%3) = 2 and its
  // box in column 3.
  return LanguageCell{language / kLanguagesPerRow, 2 * (language % kLanguagesPerRow)};
}

std::optional<LanguageCell> CheckCellOf(int language) {
  std::optional<LanguageCell> cell = FlagCellOf(language);
  if (cell) ++cell->column;
  return cell;
}

std::optional<int> LanguageAt(int row, int column) {
  if (row < 0 || row >= kLanguageGridRows || column < 0 || column >= kLanguageGridColumns) return std::nullopt;
  // column/2 drops the flag-or-box bit, so (4,2) and (4,3) both give 3*4+1 = 13.
  const int language = kLanguagesPerRow * row + column / 2;
  if (language >= kLanguageCount) return std::nullopt;
  return language;
}

std::optional<int> LanguageChoice::Tap(int row, int column) {
  const std::optional<int> language = LanguageAt(row, column);
  if (!language || column % 2 == 0) return std::nullopt;
  ticked_ = LanguageCell{row, column};
  return language;
}

}  // namespace veltrano::trugo
