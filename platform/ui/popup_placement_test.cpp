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

TEST(PopupPlacementTest, ASubMenuOpensOnTheSideWhereItFits) {
  struct Case {
    const char* what;
    QRect parent;
    int entry_top;
    QSize size;
    QPoint expected;
  };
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
