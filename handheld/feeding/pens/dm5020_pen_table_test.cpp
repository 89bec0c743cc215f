/*
 * Tests of Dm5020PenTable, run on records built by the Dm5020Pen fixture. The fixture's default
 * pen has status 1, a plain NORM pen, so it keeps halves when the halves option is on. The tests
 * pin which pen types each view and filter lists, the texts and grey or read-only state of cells,
 * and how typed values are limited and stored with their change bits. They also cover the late
 * fields of 56-byte records and the halves sub-grid. Each test builds its own table, so the two
 * constructor flags are chosen per test.
 */
#include "handheld/feeding/pens/dm5020_pen_table.h"

#include <gtest/gtest.h>

#include "handheld/resources/texts/language.h"

#include "handheld/feeding/pens/dm5020_pen_records.h"

namespace veltrano::trugo {
namespace {

using namespace dm5020_pen;
using testing::Dm5020Pen;

// Each view lists a fixed set of the types 0 to 5. View 0 lists them all, view 1 types 0 and 1,
// view 2 only MAN (2), and view 3 types 0, 3 and 4, so type 5 shows only in view 0.
TEST(Dm5020PenTable, ViewsListTheirPenTypes) {
  const Dm5020PenTable table(false, false);
  PenFilters filters;
  // Under the reset filter values every type still passes in view 0, so only the view decides
  // here.
  table.ResetFilters(filters, false);
  // view -> listed types among 0..5
  const std::vector<std::vector<int>> listed = {{0, 1, 2, 3, 4, 5}, {0, 1}, {2}, {0, 3, 4}};
  for (int view = 0; view < 4; ++view) {
    std::vector<int> got;
    for (int type = 0; type <= 5; ++type) {
      Dm5020Pen pen;
      // Values 0 to 5 leave the high (mixed) nibble clear, so the status is just the pen type.
      pen.status = static_cast<uint8_t>(type);
      if (table.Lists(pen.Record(), view, filters)) got.push_back(type);
    }
    EXPECT_EQ(got, listed[static_cast<size_t>(view)]) << view;
  }
}

TEST(Dm5020PenTable, FiltersOfDeviationAndCurve) {
  const Dm5020PenTable table(false, false);
  PenFilters filters;
  table.ResetFilters(filters, false);
  EXPECT_EQ(filters.values[0], -999);
  EXPECT_EQ(filters.values[3], -99);
  // Slot 2 filters the deviation by its sign. A negative slot lists deviations at or below it (-5
  // passes, -4 not), a positive slot those at or above it (5 passes, 4 not), and 0 lists every
  // deviation, even -30.
  auto lists_deviation = [&](int16_t deviation, double slot) {
    Dm5020Pen pen;
    pen.deviation = deviation;
    PenFilters f = filters;
    f.values[2] = slot;
    return table.Lists(pen.Record(), 0, f);
  };
  EXPECT_TRUE(lists_deviation(-5, -5));
  EXPECT_FALSE(lists_deviation(-4, -5));
  EXPECT_TRUE(lists_deviation(5, 5));
  EXPECT_FALSE(lists_deviation(4, 5));
  EXPECT_TRUE(lists_deviation(-30, 0));

  // Slot 5 filters the curve: a NORM pen is compared on its byte at kCurveNorm, an SO pen (status
  // 3) on its byte at kCurveOther.
  PenFilters curve = filters;
  curve.values[5] = 2;
  Dm5020Pen norm;
  norm.curve_norm = 2;
  EXPECT_TRUE(table.Lists(norm.Record(), 0, curve));
  Dm5020Pen so;
  so.status = 3;
  so.curve_other = 2;
  EXPECT_TRUE(table.Lists(so.Record(), 0, curve));
  for (uint8_t status : {0, 2}) {  // MAN pens and pens without a type never pass
    Dm5020Pen other;
    other.status = status;
    other.curve_norm = other.curve_other = 2;
    EXPECT_FALSE(table.Lists(other.Record(), 0, curve)) << int{status};
  }
}

// Type texts come from the language's text table, so the language is set first. Status 17 reads
// MNORM and 20 reads MRSO, while 16 and 0 both read MULTI and 2 alone reads MAN.
TEST(Dm5020PenTable, PenTypeTextsOfMixedPens) {
  LanguageIndex = 0;  // the Danish texts
  EXPECT_EQ(Dm5020PenTable::PenTypeText(17), "MNORM");
  EXPECT_EQ(Dm5020PenTable::PenTypeText(16), "MULTI");
  EXPECT_EQ(Dm5020PenTable::PenTypeText(20), "MRSO");
  EXPECT_EQ(Dm5020PenTable::PenTypeText(2), "MAN");
  EXPECT_EQ(Dm5020PenTable::PenTypeText(0), "MULTI");
}

// With a NORM pen's curve set (2), feed units, plan and record are grey and read-only; with curve
// 0 they are neither.
TEST(Dm5020PenTable, CurveFieldsAreGreyWhileThePenHasACurve) {
  const Dm5020PenTable table(false, false);
  Dm5020Pen pen;
  pen.status = 1;
  for (int8_t curve : {0, 2}) {
    pen.curve_norm = curve;
    for (int d : {kFieldFeedUnits, kFieldPlan, kFieldRecord}) {
      const PenCell cell = table.ValueCell(pen.Record(), d, false);
      EXPECT_EQ(cell.read_only, curve != 0) << d;
      EXPECT_EQ(cell.grey, curve != 0) << d;
    }
  }
}

TEST(Dm5020PenTable, FeedUnitsShowOneDecimalLessFromTen) {
  const Dm5020PenTable table(false, false);
  Dm5020Pen pen;
  pen.feed_units = 9.87f;
  EXPECT_EQ(table.ValueCell(pen.Record(), kFieldFeedUnits, false).text, "9.87");
  pen.feed_units = 12.34f;
  EXPECT_EQ(table.ValueCell(pen.Record(), kFieldFeedUnits, false).text, "12.3");
}

// A MAN pen (2) has no weight, so that cell is blank and grey while its manual kg stays open. An
// RSO pen (4) shows its sows only read-only and has no manual kg.
TEST(Dm5020PenTable, BlankAndReadOnlyCellsByPenType) {
  const Dm5020PenTable table(false, false);
  Dm5020Pen man;
  man.status = 2;
  EXPECT_TRUE(table.ValueCell(man.Record(), kFieldWeight, false).text.empty());
  EXPECT_TRUE(table.ValueCell(man.Record(), kFieldWeight, false).grey);
  EXPECT_FALSE(table.ValueCell(man.Record(), kFieldManualKg, false).grey);
  Dm5020Pen rso;
  rso.status = 4;
  rso.sows = 3;
  const PenCell sows = table.ValueCell(rso.Record(), kFieldSows, false);
  EXPECT_EQ(sows.text, "3");
  EXPECT_TRUE(sows.read_only);
  EXPECT_TRUE(table.ValueCell(rso.Record(), kFieldManualKg, false).text.empty());
  EXPECT_TRUE(table.ValueCell(rso.Record(), kFieldPen, true).read_only);
  // In the detail the pen number is read-only and the fixture's pen reads 1.
  EXPECT_EQ(table.ValueCell(rso.Record(), kFieldPen, true).text, "1");
}

TEST(Dm5020PenTable, StoringTypedValues) {
  const Dm5020PenTable table(false, false);
  Dm5020Pen pen;
  pen.count_b = 7;
  PenRecord r = pen.Record();
  // Values beyond their field's type are limited, not wrapped. 300 for the byte count A becomes
  // 255 and leaves count B at 7, -40000 for the 16-bit deviation at offset 24 becomes -32768, and
  // 200 for the signed byte at offset 30 becomes 127.
  ASSERT_TRUE(table.StoreEdit(r, kFieldCount, "300").stored);
  EXPECT_EQ(r.U8(kCountA), 255);
  EXPECT_EQ(r.U8(kCountB), 7);
  // The typed 2,5 goes through PrepareTypedText and is stored as 2.5 at kWeightA.
  table.StoreEdit(r, kFieldWeight, PrepareTypedText("2,5"));
  EXPECT_FLOAT_EQ(r.F32(kWeightA), 2.5f);
  table.StoreEdit(r, kFieldDeviation, "-40000");
  EXPECT_EQ(r.I16(24), -32768);  // limited, not wrapped
  table.StoreEdit(r, kFieldSickDays, "200");
  EXPECT_EQ(r.I8(30), 127);
  // Each stored field sets its own bit: count 0x0001, weight 0x0004, deviation 0x0020 and sick
  // days 0x0200.
  EXPECT_EQ(r.ChangeBits(2), 0x0001u | 0x0004u | 0x0020u | 0x0200u);
}

TEST(Dm5020PenTable, TheCurveOfOtherPensLiesOneByteOnWithItsBitOnePlaceLeft) {
  const Dm5020PenTable table(false, false);
  Dm5020Pen norm;
  PenRecord r = norm.Record();
  // A NORM pen stores its curve at kCurveNorm with bit 0x0080. An SO pen stores it at kCurveOther,
  // one byte on, with bit 0x0100; its NORM byte stays 0 and its cell reads the value back from the
  // other byte.
  table.StoreEdit(r, kFieldCurve, "3");
  EXPECT_EQ(r.I8(kCurveNorm), 3);
  EXPECT_EQ(r.ChangeBits(2), 0x0080u);
  Dm5020Pen so;
  so.status = 3;
  PenRecord s = so.Record();
  table.StoreEdit(s, kFieldCurve, "4");
  EXPECT_EQ(s.I8(kCurveNorm), 0);
  EXPECT_EQ(s.I8(kCurveOther), 4);
  EXPECT_EQ(s.ChangeBits(2), 0x0100u);
  EXPECT_EQ(table.ValueCell(s, kFieldCurve, false).text, "4");
}

TEST(Dm5020PenTable, SowsOfAMixedPenSetItsStatus) {
  const Dm5020PenTable table(false, false);
  struct Case {
    const char* sows;
    uint8_t count;
    uint8_t status;
  };
  // Typing the sows of a mixed RSO pen (20) keeps the mixed nibble and rewrites the type. Two sows
  // give 19, no sows but animals in count A give 17, and neither gives 16. Every case asks for a
  // rebuild and sets only bit 0x0002.
  for (const Case& c : {Case{"2", 0, 19}, Case{"0", 5, 17}, Case{"0", 0, 16}}) {
    Dm5020Pen pen;
    pen.status = 20;
    pen.count_a = c.count;
    PenRecord r = pen.Record();
    const PenStoreResult stored = table.StoreEdit(r, kFieldSows, c.sows);
    EXPECT_TRUE(stored.rebuild);
    EXPECT_EQ(r.U8(kStatus), c.status) << c.sows;
    EXPECT_EQ(r.ChangeBits(2), 0x0002u);
  }
}

TEST(Dm5020PenTable, TheFeedTimeMarkLeavesTheStoredValueAlone) {
  const Dm5020PenTable table(false, false);
  Dm5020Pen pen;
  // Record(56) is long enough for the float feed time at offset 50. Storing it writes the value
  // and sets kFeedTimeMark in the marks byte, and the change word stays 0 because that field has
  // no bit in it.
  PenRecord r = pen.Record(56);
  table.StoreEdit(r, kFieldFeedTime, "12.5");
  EXPECT_FLOAT_EQ(r.F32(50), 12.5f);
  EXPECT_EQ(r.U8(kMarks), kFeedTimeMark);
  EXPECT_EQ(r.ChangeBits(2), 0u);
  // Stidage is shown read-only; a 50-byte record has neither field.
  EXPECT_TRUE(table.ValueCell(r, kFieldPenDays, true).read_only);
  // A 50-byte record ends before offset 50, so the edit is refused and the marks byte stays 0.
  PenRecord short_record = pen.Record(50);
  EXPECT_FALSE(table.StoreEdit(short_record, kFieldFeedTime, "12.5").stored);
  EXPECT_EQ(short_record.U8(kMarks), 0);
}

TEST(Dm5020PenTable, DetailRowsFollowTheRecordLength) {
  const Dm5020PenTable table(false, false);
  Dm5020Pen pen;
  // A 50-byte record gets 9 detail rows. A 56-byte record gets a tenth row that pairs feed time
  // with pen days, and its row 1 is 9 high.
  EXPECT_EQ(table.DetailRows(pen.Record(50)).size(), 9u);
  const auto rows = table.DetailRows(pen.Record(56));
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[1].height, 9);
  EXPECT_EQ(rows[9].left, kFieldFeedTime);
  EXPECT_EQ(rows[9].right, kFieldPenDays);
}

TEST(Dm5020PenTable, HalvesShowTheSumAndTheWeightedMean) {
  const Dm5020PenTable table(false, true);
  Dm5020Pen pen;
  pen.count_a = 10;
  pen.weight_a = 100.0f;
  pen.count_b = 30;
  pen.weight_b = 120.0f;
  const PenRecord r = pen.Record();
  // With halves on and status 1, count shows A + B = 10 + 30 = 40. Weight shows the mean weighted
  // by count, (10·100 + 30·120) / 40 = 115.0, in a read-only cell whose activation opens the
  // halves sub-grid.
  EXPECT_EQ(table.ValueCell(r, kFieldCount, false).text, "40");
  EXPECT_EQ(table.ValueCell(r, kFieldWeight, false).text, "115.0");
  EXPECT_TRUE(table.ValueCell(r, kFieldWeight, false).read_only);
  EXPECT_EQ(table.Activate(r, kFieldWeight, {false, 2, 4}), PenAction::kOpenSubGrid);
  // Only a pen of status exactly 1 has halves.
  pen.status = 17;
  // Status 17 (mixed NORM) has no halves, so count shows count A alone and the weight opens the
  // detail.
  EXPECT_EQ(table.ValueCell(pen.Record(), kFieldCount, false).text, "10");
  EXPECT_EQ(table.Activate(pen.Record(), kFieldWeight, {false, 2, 4}), PenAction::kOpenDetail);
}

TEST(Dm5020PenTable, HalvesEditsStoreTheirHalf) {
  const Dm5020PenTable table(false, true);
  Dm5020Pen pen;
  PenRecord r = pen.Record();
  // Sub-grid row 3 column 1 is count B and row 1 column 2 is weight A. The 400 is limited to 255,
  // and the two edits set the same bits as the grid's count and weight (0x0001 | 0x0004).
  table.StoreSubGridEdit(r, 3, 1, "400");
  table.StoreSubGridEdit(r, 1, 2, "88.5");
  EXPECT_EQ(r.U8(kCountB), 255);
  EXPECT_EQ(r.U8(kCountA), 0);
  EXPECT_FLOAT_EQ(r.F32(kWeightA), 88.5f);
  EXPECT_EQ(r.ChangeBits(2), 0x0005u);
  const auto cells = table.SubGridCells(r);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[3][1].text, "255");
  EXPECT_EQ(cells[1][2].text, "88.5");
}

TEST(Dm5020PenTable, TheSowsOfAnRsoPenOnlyForTheFirstDataSet) {
  Dm5020Pen rso;
  rso.status = 4;
  // The sows of an RSO pen open the sows-in-pen list, in the grid and in the detail alike, only
  // for the first data set. For StiData2, which has no such list, activating does nothing, while a
  // field such as cycle day opens the detail.
  EXPECT_EQ(Dm5020PenTable(false, false).Activate(rso.Record(), kFieldSows, {false, 2, 1}), PenAction::kSowsInPen);
  EXPECT_EQ(Dm5020PenTable(false, false).Activate(rso.Record(), kFieldSows, {true, 2, 1}), PenAction::kSowsInPen);
  EXPECT_EQ(Dm5020PenTable(true, false).Activate(rso.Record(), kFieldSows, {false, 2, 1}), PenAction::kNothing);
  EXPECT_EQ(Dm5020PenTable(false, false).Activate(rso.Record(), kFieldCycleDay, {false, 2, 2}),
            PenAction::kOpenDetail);
}

}  // namespace
}  // namespace veltrano::trugo
