/*
 * Table-driven tests of the placement functions on a fixed screen rectangle; each case names its
 * situation, so a failure reports which one broke.
 */
#include "platform/ui/popup_placement.h"

#include <gtest/gtest.h>

namespace veltrano::ui {
namespace {

// The handheld's screen somewhere on the desktop: 240 x 294 at (40, 30).
const QRect kScreen(40, 30, 240, 294);

TEST(PopupPlacementTest, AMenuOpensAtItsAnchorAndIsPushedBackInsideTheScreen) {
  struct Case {
    const char* what;
    QPoint anchor;
    QSize size;
    QPoint expected;
  };
  // With the screen's right edge at 280 and its bottom at 324, a 90 x 60 menu may start at most at
  // x 190 and y 264. An anchor at (0, 0) is lifted to the screen's corner (40, 30).
  const Case cases[] = {
      {"fits where it opens", {42, 80}, {90, 60}, {42, 80}},
      {"past the right edge: moved left", {222, 80}, {90, 60}, {190, 80}},
      {"past the bottom: moved up", {42, 300}, {90, 60}, {42, 264}},
      {"past both", {250, 310}, {90, 60}, {190, 264}},
      {"left of and above the screen", {0, 0}, {90, 60}, {40, 30}},
      {"wider than the screen: at its left edge", {100, 80}, {300, 60}, {40, 80}},
      {"exactly to the corner", {190, 264}, {90, 60}, {190, 264}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceMenu(kScreen, c.anchor, c.size), c.expected) << c.what;
  }
}

TEST(PopupPlacementTest, AMenuLeavesItsBarFreeAndTakesTheSideWhereItFits) {
  // A command bar under the title bar, and one at the bottom of the screen.
  const QRect top_bar(40, 56, 240, 24);
  const QRect bottom_bar(40, 300, 240, 24);
  struct Case {
    const char* what;
    QRect exclude;
    int height;
    QRect expected;
  };
  // The top bar ends at row 79, leaving 244 rows below and 26 above. The bottom bar leaves no row
  // below and 270 above, so a 200-tall menu goes above.
  const Case cases[] = {
      {"nothing to leave free: the whole screen", QRect(), 400, kScreen},
      {"below the top bar", top_bar, 200, {40, 80, 240, 244}},
      {"taller than the room below the top bar: still below, where it scrolls", top_bar, 330, {40, 80, 240, 244}},
      {"above the bottom bar", bottom_bar, 200, {40, 30, 240, 270}},
      {"exactly the room below", top_bar, 244, {40, 80, 240, 244}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MenuArea(kScreen, c.exclude, c.height), c.expected) << c.what;
  }
}

TEST(PopupPlacementTest, ASubMenuOpensOnTheSideWhereItFits) {
  struct Case {
    const char* what;
    QRect parent;
    int entry_top;
    QSize size;
    QPoint expected;
  };
  // The second parent ends at 280, leaving no room right and 140 left, so x is 180 - 80. In the
  // third, 50 right and 70 left are both too few, so the left wins and x 110 - 130 = -20 is pushed
  // to 40.
  const Case cases[] = {
      {"room on the right", {42, 80, 100, 120}, 100, {80, 60}, {142, 100}},
      {"no room on the right: left", {180, 80, 100, 120}, 100, {80, 60}, {100, 100}},
      {"room on neither side: the wider side, pushed inside", {110, 80, 120, 120}, 100, {130, 60}, {40, 100}},
      {"entry near the bottom: moved up", {42, 80, 100, 240}, 300, {80, 60}, {142, 264}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceSubMenu(kScreen, c.parent, c.entry_top, c.size), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace veltrano::ui
