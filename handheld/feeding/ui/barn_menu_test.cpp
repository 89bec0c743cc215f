/*
 * Checks the menu contents, the two-row placement of barn menus and the file that each barn kind
 * name selects for an update.
 */
#include "handheld/feeding/ui/barn_menu.h"

#include <gtest/gtest.h>

namespace veltrano::trugo {
namespace {

TEST(BarnMenu, ItemsAndPlaces) {
  // A DM5020 gets four items with "Stier" first at text row 14; any other type gets three,
  // starting with "Opdatere".
  ASSERT_EQ(BarnMenuItems(5020).size(), 4u);
  EXPECT_EQ(BarnMenuItems(5020)[0].command, barn_menu::kPens);
  EXPECT_EQ(BarnMenuItems(5020)[0].table_row, 14);
  ASSERT_EQ(BarnMenuItems(4000).size(), 3u);
  EXPECT_EQ(BarnMenuItems(4000)[0].command, barn_menu::kUpdate);
  EXPECT_EQ(BarnMenuPosition(0), QPoint(2, 164));
  // Slot 3 is the last of the first row (3 × 60 + 2 = 182), and slot 4 starts the second row at x
  // = 42.
  EXPECT_EQ(BarnMenuPosition(3), QPoint(182, 164));
  EXPECT_EQ(BarnMenuPosition(4), QPoint(42, 220));
  EXPECT_EQ(BarnMenuPosition(5), QPoint(102, 220));
}

TEST(BarnMenu, WhatEachBarnUpdates) {
  const BarnUpdate first = BarnUpdateOf(5020, "DM5020");
  EXPECT_EQ(first.file, DataFileId::kStiData);
  EXPECT_TRUE(first.with_sow_list);
  // Any kind name other than exactly "DM5020" selects the second data set, without the sow list.
  const BarnUpdate second = BarnUpdateOf(5020, "DM5020_2");
  EXPECT_EQ(second.file, DataFileId::kStiData2);
  EXPECT_FALSE(second.with_sow_list);
  EXPECT_EQ(BarnUpdateOf(4000, "Trans").file, DataFileId::kTrans);
  EXPECT_EQ(BarnUpdateOf(4000, "PolteTrans").file, DataFileId::kPTrans);
  EXPECT_EQ(BarnUpdateOf(4000, "PolteTrans").kind, BarnUpdate::kStations);
}

}  // namespace
}  // namespace veltrano::trugo
