/*
 * Checks the cycle derivation and the statistics texts on sows built by hand. Each test fills the
 * fixture's main and supplementary lists and runs DeriveCycle. It then compares the returned state
 * and, when a layout is passed, the grid cells it looks up by row and column.
 */
#include "handheld/sowcard/cycle_history.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/datastore/day_number.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {
namespace {

constexpr int16_t kEntry = 10000;

// Records built field by field at their offsets, so the test does not lean
// on the accessors under test.
EventRecord Event(int kind_flags, int day) {
  EventRecord::Bytes b{};
  b[0] = 1;
  b[2] = static_cast<uint8_t>(kind_flags);
  b[4] = static_cast<uint8_t>(day & 0xFF);
  b[5] = static_cast<uint8_t>(day >> 8);
  return EventRecord(b);
}
EventRecord WithInt16(EventRecord e, int offset, int value) {
  e.SetInt16At(offset, static_cast<int16_t>(value));
  return e;
}
// Kind 3, with born alive at offset 12, stillborn at 16 and fostered at 18.
EventRecord Farrowing(int day, int born_alive, int stillborn, int fostered) {
  return WithInt16(WithInt16(WithInt16(Event(3, day), 12, born_alive), 16, stillborn), 18, fostered);
}
// A partial weaning is kind 4 with the 0x40 bit added; the weaned count is at offset 12 and the
// weight at 14.
EventRecord Weaning(int day, int weaned, int weight, bool partial) {
  return WithInt16(WithInt16(Event(partial ? 0x44 : 4, day), 12, weaned), 14, weight);
}
// Kind 6, with the piglet count at offset 18 and the code written into a text field of width 7 at
// offset 11.
EventRecord Supplementary(int day, const char* code, int count) {
  EventRecord e = WithInt16(Event(6, day), 18, count);
  e.SetTextAt(11, 7, code);
  return e;
}

class CycleHistoryTest : public ::testing::Test {
 protected:
  // Every sow enters on day kEntry and today is 400 days later, so the tests write event days
  // relative to kEntry.
  CycleHistoryTest() {
    sow_.set_entry_day(kEntry);
    context_.settings = &settings_;
    context_.today = kEntry + 400;
  }
  // Rows get file position 100 unless one is given; with desktop_records left at 0, every such row
  // counts as the handheld's.
  void AddMain(const EventRecord& e, int64_t position = 100) { lists_.main.push_back(position, e); }

  CycleState Derive(CycleGridLayout* layout = nullptr) { return DeriveCycle(sow_, lists_, context_, layout); }

  // The cell at (row, column), or null.
  static const CycleCell* Cell(const CycleGridLayout& layout, int row, int column) {
    // Linear search; the first cell with that row and column wins.
    for (const CycleCell& c : layout.cells) {
      if (c.row == row && c.column == column) return &c;
    }
    return nullptr;
  }

  SowRecord sow_;
  SowEventLists lists_;
  HandheldSettings settings_;
  CycleContext context_;
};

// Farrowing 12 born alive plus 1 fostered gives 13 piglets. The partial weaning of 4 leaves 9
// while the status stays farrowed. The final 6 make 10 weaned, still counted as one weaning.
// Gestation is 145 − 30 = 115 days and nursing is 173 − 145 = 28 days.
TEST_F(CycleHistoryTest, PartialWeaningKeepsTheSowNursingAndCountsTheLitterOnce) {
  AddMain(Event(0x42, kEntry + 30));
  AddMain(Farrowing(kEntry + 145, 12, 2, 1));
  CycleState st = Derive();
  EXPECT_EQ(st.status, kStatusFarrowed);
  EXPECT_EQ(st.piglets, 13);

  AddMain(Weaning(kEntry + 160, 4, 30, true));
  st = Derive();
  EXPECT_EQ(st.status, kStatusFarrowed);
  EXPECT_EQ(st.status_day, kEntry + 160);
  EXPECT_EQ(st.piglets, 9);
  EXPECT_EQ(st.statistics.weanings, 1);

  AddMain(Weaning(kEntry + 173, 6, 45, false));
  st = Derive();
  EXPECT_EQ(st.status, kStatusWeaned);
  EXPECT_EQ(st.parity, 1);
  EXPECT_EQ(st.statistics.farrowings, 1);
  EXPECT_EQ(st.statistics.weanings, 1);
  EXPECT_EQ(st.statistics.weaned, 10);
  EXPECT_EQ(st.statistics.gestation_days, 115);
  EXPECT_EQ(st.statistics.nursing_days, 28);

  // 365 / (115 + 28) litters a year.
  const StatisticsTexts t = FormatStatistics(st.statistics);
  // With 365 / 143 ≈ 2.552: born alive 12 × 2.552 ≈ 30.6 and weaned 10 × 2.552 ≈ 25.5. Weight 75 /
  // 10 weaned = 7.5. The per-litter figures are 12 and 2 per farrowing and 10 per weaning.
  EXPECT_EQ(t[0][0], "");
  EXPECT_EQ(t[0][1], "1");
  EXPECT_EQ(t[1][0], "30.6");
  EXPECT_EQ(t[1][1], "12.0");
  EXPECT_EQ(t[2][0], "25.5");
  EXPECT_EQ(t[2][1], "2.0");
  EXPECT_EQ(t[3][0], "2.55");
  EXPECT_EQ(t[3][1], "10.0");
  EXPECT_EQ(t[4][0], "");  // no empty days: a zero shows empty
  EXPECT_EQ(t[4][1], "7.5");
}

// An all-zero set shows nothing. One farrowing already gives the per-farrowing figure, but the
// yearly figures need both a weaning and a non-zero interval sum.
TEST_F(CycleHistoryTest, StatisticsNeedTheirDivisors) {
  CycleStatistics s;
  for (const auto& row : FormatStatistics(s)) EXPECT_THAT(row, ::testing::Each(""));
  s.farrowings = 1;
  s.born_alive = 11;
  StatisticsTexts t = FormatStatistics(s);
  EXPECT_EQ(t[1][1], "11.0");
  EXPECT_EQ(t[3][0], "");  // no weaning yet: no yearly figure
  // Every interval 0: the yearly figures stay empty instead of dividing by 0.
  s.weanings = 1;
  s.weaned = 10;
  t = FormatStatistics(s);
  EXPECT_EQ(t[3][0], "");
  EXPECT_EQ(t[1][0], "");
  EXPECT_EQ(t[3][1], "10.0");
}

// The preset litter 2 makes parity 3. The second mating, 21 days after the first, counts those 21
// days as empty days and opens a new grid row with the same parity.
TEST_F(CycleHistoryTest, ReturnToHeatStartsARowWithTheSameParityAndCountsEmptyDays) {
  sow_.set_litter(2);
  AddMain(Event(2, kEntry + 10));
  AddMain(Event(2, kEntry + 31));
  CycleGridLayout layout;
  const CycleState st = Derive(&layout);
  EXPECT_EQ(st.parity, 3);
  EXPECT_EQ(st.statistics.empty_days, 21);
  ASSERT_NE(Cell(layout, 2, cycle_col::kMated), nullptr);
  EXPECT_EQ(Cell(layout, 1, cycle_col::kParity)->text, "3");
  EXPECT_EQ(Cell(layout, 2, cycle_col::kParity)->text, "3");
  EXPECT_EQ(Cell(layout, 2, cycle_col::kMated)->text, FormatDayNumber(kEntry + 31).view());
}

// Without events the status is entered on the entry day and parity is litter + 1 = 5. The grid
// holds the header plus one row, whose mating cell is the editable new-event cell and the scroll
// target.
TEST_F(CycleHistoryTest, SowWithoutEventsOffersTheFirstMating) {
  sow_.set_litter(4);
  CycleGridLayout layout;
  const CycleState st = Derive(&layout);
  EXPECT_EQ(st.status, kStatusEntered);
  EXPECT_EQ(st.status_day, kEntry);
  EXPECT_EQ(st.parity, 5);
  EXPECT_EQ(layout.rows, 2);
  const CycleCell* mating = Cell(layout, 1, cycle_col::kMated);
  ASSERT_NE(mating, nullptr);
  EXPECT_FALSE(mating->read_only);
  EXPECT_EQ(mating->item, -1);
  EXPECT_EQ(layout.scroll_row, 1);
  EXPECT_EQ(layout.scroll_column, cycle_col::kMated);
}

// Positions 0 and 1 lie below desktop_records 2, so the mating and farrowing are the desktop's;
// the weanings at 5 and 6 are the handheld's. The weaning that follows the partial one takes row
// 2, and the next mating takes row 3.
TEST_F(CycleHistoryTest, HistoryLaysOutOneRowPerCycleWithDesktopDatesLocked) {
  context_.desktop_records = 2;
  AddMain(Event(0x42, kEntry + 30), 0);
  AddMain(Farrowing(kEntry + 145, 12, 2, 1), 1);
  AddMain(Weaning(kEntry + 160, 4, 30, true), 5);
  AddMain(Weaning(kEntry + 173, 6, 45, false), 6);
  CycleGridLayout layout;
  Derive(&layout);
  EXPECT_EQ(layout.rows, 4);
  EXPECT_TRUE(Cell(layout, 1, cycle_col::kMated)->read_only);            // desktop date
  EXPECT_TRUE(Cell(layout, 1, cycle_col::kPregnant)->checked);
  EXPECT_FALSE(Cell(layout, 1, cycle_col::kBornAlive)->read_only);       // desktop count: editable
  EXPECT_EQ(Cell(layout, 1, cycle_col::kBornAlive)->text, "12");
  EXPECT_EQ(Cell(layout, 1, cycle_col::kBornAlive)->item, 1);
  EXPECT_FALSE(Cell(layout, 1, cycle_col::kWeaned)->read_only);          // handheld date
  EXPECT_TRUE(Cell(layout, 1, cycle_col::kPartial)->checked);
  EXPECT_EQ(Cell(layout, 2, cycle_col::kWeanedCount)->text, "6");
  EXPECT_EQ(Cell(layout, 2, cycle_col::kFarrowed)->background, kCycleGrey);
  EXPECT_EQ(Cell(layout, 3, cycle_col::kMated)->item, -1);               // the next mating
  EXPECT_EQ(layout.heads[cycle_col::kFemalesOrWeak], TableText(7, 10));  // "Sv" without gilt files
  EXPECT_EQ(layout.widths[cycle_col::kDeadFemales], 0);
}

// The expected farrowing is the mating day + kGestationDays = kEntry + 125. On kEntry + 110 it is
// shown red and locked, and the scroll goes to the re-mating cell on the next row. After flagging
// the mating and moving today to kEntry + 117, the cell opens in green.
TEST_F(CycleHistoryTest, MatedSowShowsTheExpectedFarrowingLockedUntilTheWindowOpens) {
  settings_.TransitionWindows[4] = 107;
  AddMain(Event(2, kEntry + 10));
  context_.today = kEntry + 110;
  CycleGridLayout layout;
  Derive(&layout);
  const CycleCell* expected = Cell(layout, 1, cycle_col::kFarrowed);
  ASSERT_NE(expected, nullptr);
  EXPECT_TRUE(expected->read_only);
  EXPECT_EQ(expected->text, std::string(FormatDayNumber(kEntry + 125).view()).substr(0, 4));
  EXPECT_EQ(expected->background, kCycleRed);
  EXPECT_EQ(layout.scroll_row, 2);  // the re-mating cell while the farrowing cannot be entered
  EXPECT_EQ(layout.scroll_column, cycle_col::kMated);

  lists_.main.rows.back().add_flags(kEventKindFlag);
  context_.today = kEntry + 117;
  Derive(&layout);
  EXPECT_FALSE(Cell(layout, 1, cycle_col::kFarrowed)->read_only);
  EXPECT_EQ(Cell(layout, 1, cycle_col::kFarrowed)->background, kCycleGreen);
  EXPECT_EQ(layout.scroll_row, 1);
}

// Of the three loss rows, only code 21 counts: it lies inside 20..25 and after the farrowing. That
// gives 12 + 1 − 2 = 11, shown in the read-only piglet cell.
TEST_F(CycleHistoryTest, PigletLossCodesAfterTheFarrowingLowerThePiglets) {
  settings_.PigletLossCodes = {20, 25};
  AddMain(Event(2, kEntry + 10));
  AddMain(Farrowing(kEntry + 125, 12, 0, 1));
  lists_.supplementary.push_back(1, Supplementary(kEntry + 130, "21", 2));
  lists_.supplementary.push_back(2, Supplementary(kEntry + 131, "30", 5));   // outside the range
  lists_.supplementary.push_back(3, Supplementary(kEntry + 120, "22", 4));   // before the farrowing
  CycleGridLayout layout;
  const CycleState st = Derive(&layout);
  EXPECT_EQ(st.piglets, 11);
  ASSERT_GE(layout.piglet_row, 1);
  EXPECT_EQ(Cell(layout, layout.piglet_row, layout.piglet_column)->text, "11");
  EXPECT_TRUE(Cell(layout, layout.piglet_row, layout.piglet_column)->read_only);
}

// Kind 5 after the mating removes the sow. With every row below desktop_records, no new-event cell
// may be editable and nothing is scrolled into view.
TEST_F(CycleHistoryTest, RemovedSowHasNoEditableCell) {
  AddMain(Event(2, kEntry + 10));
  AddMain(Event(5, kEntry + 20));
  context_.desktop_records = 1000;
  CycleGridLayout layout;
  const CycleState st = Derive(&layout);
  EXPECT_EQ(st.status, kStatusRemoved);
  // No cell to register a new event in.
  for (const CycleCell& c : layout.cells) {
    if (c.item == -1) {
      EXPECT_TRUE(c.read_only) << c.row << "," << c.column;
    }
  }
  EXPECT_EQ(layout.scroll_row, -1);
}

}  // namespace
}  // namespace veltrano::trugo
