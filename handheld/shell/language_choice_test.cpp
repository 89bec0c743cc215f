/*
 * Checks the cell mapping both ways for sample languages, including the first, the last and two
 * numbers outside the range. Also checks that cells past the last language or outside the 6 x 6
 * grid map to nothing, and that LanguageChoice moves its tick only when a language's check box is
 * tapped.
 */
#include "handheld/shell/language_choice.h"

#include <gtest/gtest.h>

namespace veltrano::trugo {
namespace {

TEST(LanguageChoiceTest, EachLanguageHasAFlagAndABoxInItsPair) {
  struct Case {
    int language;
    std::optional<LanguageCell> flag;
    std::optional<LanguageCell> box;
  };
  const Case cases[] = {
      {0, LanguageCell{0, 0}, LanguageCell{0, 1}},   {1, LanguageCell{0, 2}, LanguageCell{0, 3}},
      {5, LanguageCell{1, 4}, LanguageCell{1, 5}},   {13, LanguageCell{4, 2}, LanguageCell{4, 3}},
      {15, LanguageCell{5, 0}, LanguageCell{5, 1}},  {16, std::nullopt, std::nullopt},
      {-1, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FlagCellOf(c.language), c.flag) << c.language;
    EXPECT_EQ(CheckCellOf(c.language), c.box) << c.language;
    if (c.box) {
      // Round trip: the box and the flag of a pair must both map back to the language they were
      // made from.
      EXPECT_EQ(LanguageAt(c.box->row, c.box->column), c.language);
      EXPECT_EQ(LanguageAt(c.flag->row, c.flag->column), c.language);
    }
  }
}

TEST(LanguageChoiceTest, TheLastRowHoldsOnlyTheLastLanguage) {
  // Row 5 starts at language 3*5 = 15, so columns 2 to 5 would give 16 and above, which is past
  // the last language.
  for (int column = 2; column < kLanguageGridColumns; ++column) {
    EXPECT_EQ(LanguageAt(5, column), std::nullopt) << column;
  }
  // Row 6 and column 6 are each one step past the grid's bounds.
  EXPECT_EQ(LanguageAt(6, 1), std::nullopt);
  EXPECT_EQ(LanguageAt(0, 6), std::nullopt);
}

TEST(LanguageChoiceTest, TapsMoveTheTickAndNameTheLanguage) {
  // Language 0 starts with its box at (0,1) ticked.
  LanguageChoice choice(0);
  EXPECT_EQ(choice.ticked(), (LanguageCell{0, 1}));
  EXPECT_EQ(choice.Tap(4, 3), 13);
  EXPECT_EQ(choice.ticked(), (LanguageCell{4, 3}));
  // Tapping the ticked box keeps it ticked.
  EXPECT_EQ(choice.Tap(4, 3), 13);
  EXPECT_EQ(choice.ticked(), (LanguageCell{4, 3}));
  EXPECT_EQ(choice.Tap(1, 5), 5);
  // Flags and grey cells are no boxes: nothing changes.
  EXPECT_EQ(choice.Tap(2, 2), std::nullopt);
  // (5,3) is an odd column, but 3*5+1 = 16 is past the last language, so it is a grey cell rather
  // than a box.
  EXPECT_EQ(choice.Tap(5, 3), std::nullopt);
  EXPECT_EQ(choice.ticked(), (LanguageCell{1, 5}));
}

TEST(LanguageChoiceTest, AnIndexOutsideTheLanguagesTicksNothing) {
  EXPECT_EQ(LanguageChoice(16).ticked(), std::nullopt);
  EXPECT_EQ(LanguageChoice(-3).ticked(), std::nullopt);
  // With no box ticked at the start, the first valid tap still ticks its box: (0,3) is 3*0+1 = 1.
  LanguageChoice choice(16);
  EXPECT_EQ(choice.Tap(0, 3), 1);
  EXPECT_EQ(choice.ticked(), (LanguageCell{0, 3}));
}

}  // namespace
}  // namespace veltrano::trugo
