/*
 * Tests PenScreenModel with the DM5020 table and an in-memory pen file. The file holds four
 * records for pens 3, 5, 8 and 12, each with a deviation equal to its pen number. Each test opens
 * a model and checks rows, filters, views, focus, edits or level changes. File writes are counted
 * to show exactly when the buffer reaches the file. Rows 0 and 1 are the label and filter rows, so
 * pen 3 is grid row 2 and pen 12 is grid row 5.
 */
#include "handheld/feeding/pens/pen_screen_model.h"

#include <gtest/gtest.h>

#include "handheld/resources/texts/language.h"

#include "handheld/feeding/common/memory_record_files.h"
#include "handheld/feeding/pens/dm5020_pen_records.h"
#include "handheld/feeding/pens/dm5020_pen_table.h"

namespace veltrano::trugo {
namespace {

using namespace dm5020_pen;
using testing::Dm5020Pen;

class PenScreenModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageIndex = 0;  // the Danish texts
    std::vector<std::vector<uint8_t>> records;
    for (int16_t pen : {3, 5, 8, 12}) {
      Dm5020Pen p;
      p.pen = pen;
      p.status = pen == 8 ? 2 : 1;  // pen 8 is a MAN pen
      // The deviation equals the pen number, so a deviation filter can pick pens by value.
      p.deviation = static_cast<int16_t>(pen);
      records.push_back(p.Bytes(length_));
    }
    files_.AddFile(DataFileId::kStiData, length_, records);
  }

  size_t length_ = 56;
  MemoryRecordFiles files_;
  Dm5020PenTable table_{false, false};
};

TEST_F(PenScreenModelTest, TheListShowsEveryPenWithItsHeaderAndFilterRows) {
  PenScreenModel model(table_, files_, 0, 0);
  ASSERT_TRUE(model.Open().ok());
  EXPECT_FALSE(model.single_pen());
  // Four pens plus the label and filter rows make six grid rows.
  ASSERT_EQ(model.grid_row_count(), 6);
  EXPECT_EQ(model.pen_row(2)->pen, 3);
  EXPECT_EQ(model.pen_row(5)->record_index, 3);
  EXPECT_EQ(model.HeaderText(0), "Sti");
  EXPECT_EQ(model.ColumnWidth(0), 48);
  EXPECT_EQ(model.FilterRowText(2), "-999");  // "Cyk."
  EXPECT_EQ(model.FilterRowText(1), "");      // "Søer" has no filter
  EXPECT_EQ(model.StartRow(), 2);
}

TEST_F(PenScreenModelTest, FiltersAndViewsRebuildTheList) {
  PenScreenModel model(table_, files_, 0, 0);
  ASSERT_TRUE(model.Open().ok());
  // Column 6 of the overview is "Afv".
  ASSERT_EQ(model.FilterField(6), kFieldDeviation);
  // With the deviation filter at 8, two pens stay listed, pen 8 first.
  ASSERT_TRUE(model.SetFilter(6, "8").ok());
  ASSERT_EQ(model.rows().size(), 2u);
  EXPECT_EQ(model.rows()[0].pen, 8);
  EXPECT_EQ(model.FilterRowText(6), "8");
  // A new view starts with the reset filters; the same view keeps them.
  EXPECT_FALSE(*model.ChangeView(0));
  EXPECT_EQ(model.rows().size(), 2u);
  // The change to view 2 resets the filter slot, and this view lists only pen 8.
  EXPECT_TRUE(*model.ChangeView(2));
  ASSERT_EQ(model.rows().size(), 1u);
  EXPECT_EQ(model.rows()[0].pen, 8);
  EXPECT_EQ(model.filters().values[2], 0);
}

TEST_F(PenScreenModelTest, TheFocusStartsOnTheFirstPenAtLeastTheGivenOne) {
  // Each pair is a start pen and its focus row. Pen 4 falls to pen 5 on row 3, pen 99 matches
  // nothing and gets the last row, 5, and pen 0 means no pen and gets row 2.
  for (auto [pen, row] : {std::pair{4, 3}, std::pair{12, 5}, std::pair{99, 5}, std::pair{0, 2}}) {
    PenScreenModel model(table_, files_, 0, pen);
    ASSERT_TRUE(model.Open().ok());
    EXPECT_EQ(model.StartRow(), row) << pen;
  }
}

TEST_F(PenScreenModelTest, AListEditIsWrittenAtOnce) {
  PenScreenModel model(table_, files_, 0, 0);
  ASSERT_TRUE(model.Open().ok());
  // Column 6 is "Afv" of pen 5.
  auto stored = model.StoreListEdit(3, 6, "-7");
  ASSERT_TRUE(stored.ok());
  EXPECT_TRUE(stored->stored);
  const PenRecord written = [&] {
    PenRecord r(length_);
    auto bytes = files_.Record(DataFileId::kStiData, 1);
    std::copy(bytes.begin(), bytes.end(), r.bytes().begin());
    return r;
  }();
  // The file already holds the new value and the marked change word, with no StepBack in between.
  EXPECT_EQ(written.I16(24), -7);
  EXPECT_EQ(written.ChangeBits(2), 0x0020u);
  EXPECT_EQ(model.pen_row(3)->cells[6].text, "-7");
}

TEST_F(PenScreenModelTest, DetailEditsWaitInTheBufferUntilThePenLeavesIt) {
  PenScreenModel model(table_, files_, 0, 0);
  ASSERT_TRUE(model.Open().ok());
  ASSERT_EQ(*model.ActivateListCell(2, 6), PenAction::kOpenDetail);
  EXPECT_EQ(model.level(), PenScreenModel::Level::kDetail);
  EXPECT_EQ(model.open_row(), 2);
  // Row 6 of a NORM detail: "Afv" | "Foderdg".
  EXPECT_TRUE(model.StoreDetailEdit(6, 1, "9").stored);
  // The detail edit sits only in the buffer, so no write has happened yet.
  EXPECT_EQ(files_.writes(), 0);
  // Next pen: the edited pen is written, the next one buffered.
  auto moved = model.GoToPen(2, +1);
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(**moved, 3);
  EXPECT_EQ(files_.writes(), 1);
  EXPECT_EQ(model.buffer().I16(kPen), 5);
  // The list row of pen 3 was rebuilt from the record just written.
  EXPECT_EQ(model.pen_row(2)->cells[6].text, "9");
  EXPECT_EQ(*model.StepBack(), PenScreenModel::StepBackResult::kDetailClosed);
  // Closing the detail writes the buffered pen 5, the second write.
  EXPECT_EQ(files_.writes(), 2);
  EXPECT_EQ(*model.StepBack(), PenScreenModel::StepBackResult::kCloseScreen);
}

TEST_F(PenScreenModelTest, PreviousAndNextStopAtTheEndsOfTheList) {
  PenScreenModel model(table_, files_, 0, 0);
  ASSERT_TRUE(model.Open().ok());
  // Row 2 is the first pen and row 5 the last, so these steps do not move.
  EXPECT_FALSE(model.GoToPen(2, -1)->has_value());
  EXPECT_FALSE(model.GoToPen(5, +1)->has_value());
  EXPECT_EQ(**model.GoToPen(5, -1), 4);
}

TEST_F(PenScreenModelTest, SinglePenModeOpensTheDetailAndClosesWithIt) {
  // The negative mode selects single-pen mode for pen 12, which is record index 3.
  PenScreenModel model(table_, files_, -3, 12);
  ASSERT_TRUE(model.Open().ok());
  EXPECT_TRUE(model.single_pen());
  EXPECT_EQ(model.level(), PenScreenModel::Level::kDetail);
  EXPECT_EQ(model.buffered_index(), 3);
  EXPECT_EQ(model.DetailCells().size(), 10u);
  EXPECT_EQ(model.DetailCells()[0][1].text, "12");
  EXPECT_EQ(*model.StepBack(), PenScreenModel::StepBackResult::kCloseScreen);
  // Leaving a single-pen detail still writes the buffer once.
  EXPECT_EQ(files_.writes(), 1);
}

TEST_F(PenScreenModelTest, SinglePenModeWithoutThePenFallsBackToTheList) {
  // Pen 7 is not in the file, so Open falls back to the list in view 0.
  PenScreenModel model(table_, files_, -3, 7);
  ASSERT_TRUE(model.Open().ok());
  EXPECT_FALSE(model.single_pen());
  EXPECT_EQ(model.level(), PenScreenModel::Level::kList);
  EXPECT_EQ(model.view(), 0);
  EXPECT_EQ(model.rows().size(), 4u);
  EXPECT_EQ(*model.StepBack(), PenScreenModel::StepBackResult::kCloseScreen);
  // No record was ever buffered, so nothing is written.
  EXPECT_EQ(files_.writes(), 0);
}

TEST(PenScreenModel, AnEmptyPenFileInSinglePenModeShowsAnEmptyList) {
  MemoryRecordFiles files;
  // With no records, only the label and filter rows exist after the fallback.
  files.AddFile(DataFileId::kStiData, 50, {});
  const Dm5020PenTable table(false, false);
  PenScreenModel model(table, files, -3, 4);
  ASSERT_TRUE(model.Open().ok());
  EXPECT_FALSE(model.single_pen());
  EXPECT_EQ(model.grid_row_count(), 2);
  // Pen 4 matches no row, so the last grid row, the filter row, is returned.
  EXPECT_EQ(model.StartRow(), 1);
  // Row 1 is not a pen row, so activation reads nothing and does nothing.
  EXPECT_EQ(*model.ActivateListCell(1, 1), PenAction::kNothing);
  EXPECT_EQ(*model.StepBack(), PenScreenModel::StepBackResult::kCloseScreen);
  EXPECT_EQ(files.writes(), 0);
}

TEST_F(PenScreenModelTest, TheHalvesGridOpensFromTheListAndWritesOnLeaving) {
  // This table, built with true as its second argument, opens the sub-grid from column 3 of the
  // list.
  const Dm5020PenTable halves(false, true);
  PenScreenModel model(halves, files_, 0, 0);
  ASSERT_TRUE(model.Open().ok());
  // Column 3 of the overview is "Stk.".
  ASSERT_EQ(*model.ActivateListCell(2, 3), PenAction::kOpenSubGrid);
  EXPECT_FALSE(model.sub_grid_from_detail());
  EXPECT_TRUE(model.StoreSubGridEdit(1, 1, "6").stored);
  EXPECT_EQ(files_.writes(), 0);
  EXPECT_EQ(*model.StepBack(), PenScreenModel::StepBackResult::kSubGridClosed);
  EXPECT_EQ(model.level(), PenScreenModel::Level::kList);
  // Leaving a sub-grid opened from the list writes the buffer and rebuilds its row.
  EXPECT_EQ(files_.writes(), 1);
  EXPECT_EQ(model.pen_row(2)->cells[3].text, "6");
}

TEST_F(PenScreenModelTest, AFailedWriteIsReported) {
  PenScreenModel model(table_, files_, 0, 0);
  ASSERT_TRUE(model.Open().ok());
  // With writes failing, StoreListEdit returns the WriteBuffer error.
  files_.FailWrites(true);
  EXPECT_FALSE(model.StoreListEdit(2, 6, "4").ok());
}

}  // namespace
}  // namespace veltrano::trugo
