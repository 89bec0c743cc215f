// The Big Dutchman, DM6000, Funki, Pellon and Schauer pen tables on the
// shared pen-screen model.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/feeding/common/memory_record_files.h"
#include "handheld/feeding/pens/big_dutchman_pen_table.h"
#include "handheld/feeding/pens/dm6000_pen_table.h"
#include "handheld/feeding/pens/funki_pellon_schauer_tables.h"
#include "handheld/feeding/pens/pen_screen_model.h"
#include "handheld/resources/texts/language.h"

namespace veltrano::trugo {
namespace {

using ::testing::ElementsAre;

// Pen numbers of the model's current rows, in display order, so a test can compare the whole list
// with ElementsAre.
std::vector<int> ListedPens(const PenScreenModel& model) {
  std::vector<int> pens;
  for (const PenListRow& row : model.rows()) pens.push_back(row.pen);
  return pens;
}

// The overview column showing `field` in the model's view.
int ColumnOf(const PenScreenModel& model, int field) {
  // When `field` is not in the view, find returns end and the result equals the column count.
  const std::vector<int> columns = model.columns();
  return static_cast<int>(std::find(columns.begin(), columns.end(), field) - columns.begin());
}

// LanguageIndex is reset before and after each test, so labels such as "Dyr" and "Kurve1" are
// always compared in the same language. Each test gets its own in-memory files.
class MakerPenTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { LanguageIndex = 0; }
  void TearDown() override { LanguageIndex = 0; }
  MemoryRecordFiles files_;
};

// --- Big Dutchman -----------------------------------------------------------

PenRecord BigDutchmanPen(int16_t pen, uint8_t sows, int16_t animals, uint8_t mix1, uint8_t curve1) {
  // Only these five fields are set. Every other byte is left as PenRecord's constructor makes it.
  PenRecord r(big_dutchman_pen::kRecordSize);
  r.SetI16(big_dutchman_pen::kPen, pen);
  r.SetU8(big_dutchman_pen::kSows, sows);
  r.SetI16(big_dutchman_pen::kAnimals, animals);
  r.SetU8(big_dutchman_pen::kMix1, mix1);
  r.SetU8(big_dutchman_pen::kCurve1, curve1);
  return r;
}

TEST_F(MakerPenTablesTest, BigDutchmanReadOnlyRulesFollowTheCurveAndLocks) {
  using namespace big_dutchman_pen;
  BigDutchmanPenTable table;
  PenRecord r = BigDutchmanPen(1, 0, 5, 0, 0);
  // With no curve set, "Mix1" is editable and "Dage" read-only.
  EXPECT_FALSE(table.ValueCell(r, kFieldMix1, false).read_only);
  EXPECT_TRUE(table.ValueCell(r, kFieldDays, false).read_only);
  // A curve on Kurve1 swaps the two: Mix1 turns read-only, while Dage becomes editable and is not
  // greyed.
  r.SetU8(kCurve1, 3);
  EXPECT_TRUE(table.ValueCell(r, kFieldMix1, false).read_only);
  EXPECT_FALSE(table.ValueCell(r, kFieldDays, false).read_only);
  EXPECT_EQ(table.ValueCell(r, kFieldDays, false).grey, false);
  // Lock byte B makes the curve-bound fields read-only; lock A "Kurve" 1.
  r.SetU8(kLockB, 1);
  EXPECT_TRUE(table.ValueCell(r, kFieldDays, false).read_only);
  EXPECT_FALSE(table.ValueCell(r, kFieldCurve1, false).read_only);
  r.SetU8(kLockA, 1);
  EXPECT_TRUE(table.ValueCell(r, kFieldCurve1, false).read_only);
  // The pen number cell stays read-only.
  EXPECT_TRUE(table.ValueCell(r, big_dutchman_pen::kFieldPen, false).read_only);
  // Labels from the "Mix" and "Kurve" rows carry their number, as NumberedLabel appends it.
  EXPECT_EQ(table.Label(kFieldMix1), "Mix1");
  EXPECT_EQ(table.Label(kFieldCurve2), "Kurve2");
}

TEST_F(MakerPenTablesTest, BigDutchmanTypedValuesAreLimitedNotWrapped) {
  using namespace big_dutchman_pen;
  BigDutchmanPenTable table;
  // 0x7F05 puts 5 in the low byte and 0x7F in the high byte of "Dyr".
  PenRecord r = BigDutchmanPen(1, 0, 0x7F05, 0, 0);
  // Typing 300 into a byte-wide field is clamped to 255, not wrapped to 44.
  PenStoreResult stored = table.StoreEdit(r, kFieldAnimals, "300");
  EXPECT_TRUE(stored.stored);
  EXPECT_TRUE(stored.rebuild);
  // The low byte takes at most 255; the high byte stays.
  EXPECT_EQ(r.U8(kAnimals), 255);
  EXPECT_EQ(r.U8(kAnimals + 1), 0x7F);
  EXPECT_TRUE(table.StoreEdit(r, kFieldMix1, "300").stored);
  EXPECT_EQ(r.U8(kMix1), 255);
  // After the two edits, the 16-bit change word at offset 0 holds 0x0081.
  EXPECT_EQ(r.ChangeBits(2), 0x0081u);
  // The comma is read as a decimal point, so "45,5" is stored as the float 45.5 at offset 17.
  EXPECT_TRUE(table.StoreEdit(r, big_dutchman_pen::kFieldWeight, "45,5").stored);
  EXPECT_FLOAT_EQ(r.F32(17), 45.5f);
  // The pen number itself cannot be stored.
  EXPECT_FALSE(table.StoreEdit(r, big_dutchman_pen::kFieldPen, "7").stored);
}

TEST_F(MakerPenTablesTest, BigDutchmanViewsAndEqualityFilters) {
  using namespace big_dutchman_pen;
  std::vector<std::vector<uint8_t>> records;
  auto add = [&](PenRecord r) { records.emplace_back(r.bytes().begin(), r.bytes().end()); };
  // Pens 1 and 3 have Mix1 2, pen 2 has Mix1 1, and pen 4 has Mix1 2 but no sows or animals.
  add(BigDutchmanPen(1, 4, 0, 2, 0));
  add(BigDutchmanPen(2, 0, 5, 1, 0));
  add(BigDutchmanPen(3, 0, static_cast<int16_t>(0xFF05), 2, 0));  // "Dyr" high byte negative
  add(BigDutchmanPen(4, 0, 0, 2, 0));
  files_.AddFile(DataFileId::kBigDuSti, kRecordSize, records);
  BigDutchmanPenTable table;
  PenScreenModel model(table, files_, 0, 0);
  ASSERT_TRUE(model.Open().ok());
  EXPECT_THAT(ListedPens(model), ElementsAre(1, 2, 3, 4));
  // The Mix1 filter is an equality test: "2" keeps pens 1, 3 and 4 and drops pen 2.
  ASSERT_TRUE(model.SetFilter(ColumnOf(model, kFieldMix1), "2").ok());
  EXPECT_THAT(ListedPens(model), ElementsAre(1, 3, 4));
  // "0" switches the Mix1 filter off.
  ASSERT_TRUE(model.SetFilter(ColumnOf(model, kFieldMix1), "0").ok());
  EXPECT_THAT(ListedPens(model), ElementsAre(1, 2, 3, 4));
  // View 1 lists only pen 1, the one pen with sows.
  ASSERT_TRUE(*model.ChangeView(1));
  EXPECT_THAT(ListedPens(model), ElementsAre(1));
  // View 2 keeps pen 2 and drops pen 3. Pen 3's low byte is also 5, but as a 16-bit value its
  // count is -251.
  ASSERT_TRUE(*model.ChangeView(2));
  EXPECT_THAT(ListedPens(model), ElementsAre(2));
  EXPECT_EQ(model.HeaderText(1), "Dyr");
  // An overview edit is written at once with its change bit.
  ASSERT_TRUE(model.StoreListEdit(2, ColumnOf(model, kFieldSkip), "3").ok());
  const std::vector<uint8_t> stored = files_.Record(DataFileId::kBigDuSti, 1);
  EXPECT_EQ(stored[kSkip], 3);
  // The change word is read back little-endian from bytes 0 and 1.
  EXPECT_EQ(stored[0] | stored[1] << 8, 0x0100);
}

// --- DM6000 -----------------------------------------------------------------

std::vector<std::string> CurveNames() {
  std::vector<std::string> names;
  // There are 80 names so that every kind's block of names exists. Name k reads "Kurve k".
  for (int k = 0; k < 80; ++k) names.push_back("Kurve " + std::to_string(k));
  return names;
}

PenRecord Dm6000Pen(int16_t pen, int16_t curve, int16_t record_curve) {
  PenRecord r(dm6000_pen::kRecordSize);
  r.SetI16(dm6000_pen::kPen, pen);
  r.SetI16(dm6000_pen::kCurve, curve);
  r.SetI16(dm6000_pen::kRecordCurve, record_curve);
  return r;
}

TEST_F(MakerPenTablesTest, Dm6000CurveNamesBySortOfPen) {
  using namespace dm6000_pen;
  Dm6000PenTable table(CurveNames());
  // Curve numbers count from 1 inside each kind's block. Pen 1200's block starts at name 70, so
  // curve 3 shows name 72, and pen 1000's curve 3 shows name 52.
  EXPECT_EQ(table.ValueCell(Dm6000Pen(1200, 3, 0), dm6000_pen::kFieldCurve, false).text, "Kurve 72");
  EXPECT_EQ(table.ValueCell(Dm6000Pen(1000, 3, 0), dm6000_pen::kFieldCurve, false).text, "Kurve 52");
  // Curve 0 shows as empty. Pen 12's record curve 4 reads name 3 from a block that starts at 0.
  EXPECT_EQ(table.ValueCell(Dm6000Pen(12, 0, 4), dm6000_pen::kFieldCurve, false).text, "");
  EXPECT_EQ(table.ValueCell(Dm6000Pen(12, 0, 4), dm6000_pen::kFieldRecord, false).text, "Kurve 3");
  // Numbers beyond a kind's names show "???", never another kind's name.
  EXPECT_EQ(table.ValueCell(Dm6000Pen(1200, 11, 0), dm6000_pen::kFieldCurve, false).text, "???");
  EXPECT_EQ(table.ValueCell(Dm6000Pen(12, 21, 51), dm6000_pen::kFieldCurve, false).text, "???");
  EXPECT_EQ(table.ValueCell(Dm6000Pen(12, 21, 51), dm6000_pen::kFieldRecord, false).text, "???");
  EXPECT_TRUE(table.ValueCell(Dm6000Pen(12, 1, 0), dm6000_pen::kFieldCurve, false).read_only);

  // The pick offers pen 1200's block, which is 10 names starting at name 70.
  const std::optional<CurvePick> pick = table.PickFor(Dm6000Pen(1200, 3, 0), dm6000_pen::kFieldCurve);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->first, 70);
  EXPECT_EQ(pick->count, 10);
  PenRecord r = Dm6000Pen(1200, 3, 0);
  // The picked number 5 is stored as it is, and the 32-bit change word gets bit 0x200.
  table.StoreCurve(r, *pick, 5);
  EXPECT_EQ(r.I16(kCurve), 5);
  EXPECT_EQ(r.ChangeBits(4), 0x00200u);
  // Activation yields a curve pick only for the first place.
  EXPECT_EQ(table.Activate(r, dm6000_pen::kFieldCurve, PenPlace{false, 2, 9}), PenAction::kPickCurve);
  EXPECT_EQ(table.Activate(r, dm6000_pen::kFieldCurve, PenPlace{true, 5, 3}), PenAction::kNothing);
}

TEST_F(MakerPenTablesTest, Dm6000StatusChoiceAndViews) {
  using namespace dm6000_pen;
  Dm6000PenTable table(CurveNames());
  PenRecord r = Dm6000Pen(1001, 0, 0);
  // The cell offers three choices.
  const PenCell status = table.ValueCell(r, kFieldStatus, false);
  EXPECT_EQ(status.text, "Frav.");
  EXPECT_THAT(status.choices, ElementsAre("Frav.", "Dr\xE6g.", "Faret"));
  // Choices are stored by position from 1, so "Faret", the third, stores 3. Text that matches no
  // choice stores 1.
  EXPECT_TRUE(table.StoreEdit(r, kFieldStatus, "Faret").stored);
  EXPECT_EQ(r.I16(dm6000_pen::kStatus), 3);
  EXPECT_EQ(r.ChangeBits(4), 0x00010u);
  EXPECT_TRUE(table.StoreEdit(r, kFieldStatus, "anything").stored);
  EXPECT_EQ(r.I16(dm6000_pen::kStatus), 1);

  std::vector<std::vector<uint8_t>> records;
  for (int16_t pen : {12, 999, 1000, 1200}) {
    const PenRecord p = Dm6000Pen(pen, 1, 1);
    records.emplace_back(p.bytes().begin(), p.bytes().end());
  }
  files_.AddFile(DataFileId::kDm6000, kRecordSize, records);
  PenScreenModel model(table, files_, 0, 0);
  ASSERT_TRUE(model.Open().ok());
  // View 0 lists pens below 1000. Pens 1000 and 1200 appear only in view 1.
  EXPECT_THAT(ListedPens(model), ElementsAre(12, 999));
  // The last column of view 0 is given width 0.
  EXPECT_EQ(model.ColumnWidth(static_cast<int>(model.columns().size()) - 1), 0);
  ASSERT_TRUE(*model.ChangeView(1));
  EXPECT_THAT(ListedPens(model), ElementsAre(1000, 1200));
  EXPECT_EQ(model.HeaderText(ColumnOf(model, kFieldCycle)), "Cyk.");
  EXPECT_EQ(model.HeaderText(ColumnOf(model, kFieldPiglets)), "Grise");
  EXPECT_EQ(model.FilterRowText(ColumnOf(model, kFieldCycle)), "-100");
  // Filters are shown, not applied.
  ASSERT_TRUE(model.SetFilter(ColumnOf(model, kFieldPiglets), "50").ok());
  EXPECT_THAT(ListedPens(model), ElementsAre(1000, 1200));
  // Pen 1000 gets the sow detail.
  EXPECT_EQ(table.DetailRows(Dm6000Pen(1000, 0, 0))[0].right, kFieldSort);
  EXPECT_EQ(table.DetailRows(Dm6000Pen(999, 0, 0))[0].right, -1);

  // Built with 1 instead of 0 as its third argument. Opening straight into view 1 shows "-99",
  // where switching into it showed "-100", so the cycle filter's start depends on how the view was
  // reached.
  PenScreenModel fresh(table, files_, 1, 0);
  ASSERT_TRUE(fresh.Open().ok());
  EXPECT_EQ(fresh.FilterRowText(ColumnOf(fresh, kFieldCycle)), "-99");
}

// --- Funki ------------------------------------------------------------------

PenRecord FunkiPen(int16_t pen, int8_t sows, int16_t count, int8_t curve, int8_t deviation) {
  // The pen is written at offset 2, sows at 10, count at 11, deviation at 15 and curve at 39.
  PenRecord r(FunkiPenTable::kRecordSize);
  r.SetI16(2, pen);
  r.SetI8(10, sows);
  r.SetI16(11, count);
  r.SetI8(39, curve);
  r.SetI8(15, deviation);
  return r;
}

TEST_F(MakerPenTablesTest, FunkiViewsAndFilters) {
  std::vector<std::vector<uint8_t>> records;
  auto add = [&](PenRecord r) { records.emplace_back(r.bytes().begin(), r.bytes().end()); };
  add(FunkiPen(1, 3, 0, 3, -5));
  add(FunkiPen(2, 0, 20, 1, -6));
  add(FunkiPen(3, 0, 0, 3, 0));
  files_.AddFile(DataFileId::kFunkiPen, FunkiPenTable::kRecordSize, records);
  FunkiPenTable table;
  PenScreenModel model(table, files_, 0, 0);
  ASSERT_TRUE(model.Open().ok());
  EXPECT_THAT(ListedPens(model), ElementsAre(1, 2, 3));
  EXPECT_EQ(model.FilterRowText(ColumnOf(model, FunkiPenTable::kFieldDeviation)), "-99");
  // The curve filter matches exactly, and "0" clears it.
  ASSERT_TRUE(model.SetFilter(ColumnOf(model, FunkiPenTable::kFieldCurve), "3").ok());
  EXPECT_THAT(ListedPens(model), ElementsAre(1, 3));
  ASSERT_TRUE(model.SetFilter(ColumnOf(model, FunkiPenTable::kFieldCurve), "0").ok());
  // Pen 2's deviation of -6 falls below -5, so pen 2 drops out.
  ASSERT_TRUE(model.SetFilter(ColumnOf(model, FunkiPenTable::kFieldDeviation), "-5").ok());
  EXPECT_THAT(ListedPens(model), ElementsAre(1, 3));
  ASSERT_TRUE(*model.ChangeView(1));
  // View 1 lists only the pen with sows.
  EXPECT_THAT(ListedPens(model), ElementsAre(1));
  ASSERT_TRUE(*model.ChangeView(2));
  // Pen 2 is back although its deviation is below the "-5" typed in view 0, so that filter does
  // not carry over to the new view.
  EXPECT_THAT(ListedPens(model), ElementsAre(2));
  EXPECT_EQ(model.columns().size(), 18u);  // without "Søer"

  // "Vægt" sets bit 0x0002; "MultiF" reads within the record.
  PenRecord r = FunkiPen(9, 0, 0, 0, 0);
  EXPECT_TRUE(table.StoreEdit(r, FunkiPenTable::kFieldWeight, "55,5").stored);
  EXPECT_EQ(r.ChangeBits(2), 0x0002u);
  // Bytes 40 to 90 are filled with no zero among them. That makes 51 bytes, so the text ends with
  // the record.
  std::fill(r.bytes().begin() + 40, r.bytes().end(), 'x');
  // Without a terminator the text ends with the record.
  EXPECT_EQ(table.ValueCell(r, FunkiPenTable::kFieldMultiF, false).text.size(), 51u);
  EXPECT_TRUE(table.ValueCell(r, FunkiPenTable::kFieldMultiF, false).read_only);
}

// --- Pellon -----------------------------------------------------------------

PenRecord PellonPen(int16_t pen, const char* group, int16_t deviation) {
  PenRecord r(PellonPenTable::kRecordSize);
  r.SetI16(4, pen);
  r.SetU8(15, static_cast<uint8_t>(group[0]));
  // group[1] is read only for a non-empty group, so the empty string's terminator is the last byte
  // read.
  if (group[0] != 0) r.SetU8(16, static_cast<uint8_t>(group[1]));
  r.SetI16(18, deviation);
  return r;
}

TEST_F(MakerPenTablesTest, PellonTextFilterAndDeviationResets) {
  std::vector<std::vector<uint8_t>> records;
  for (const PenRecord& r : {PellonPen(1, "AB", 0), PellonPen(2, "CD", -99), PellonPen(3, "AB", -100)}) {
    records.emplace_back(r.bytes().begin(), r.bytes().end());
  }
  files_.AddFile(DataFileId::kPellonP, PellonPenTable::kRecordSize, records);
  PellonPenTable table;
  PenScreenModel model(table, files_, 0, 0);
  ASSERT_TRUE(model.Open().ok());
  EXPECT_EQ(table.fixed_columns(), 4);
  EXPECT_EQ(model.ColumnWidth(0), 0);
  EXPECT_EQ(model.HeaderText(0), "");
  const int afv = ColumnOf(model, PellonPenTable::kFieldDeviation);
  // The deviation filter starts at "-99" in view 0 and keeps values at or above it. Pen 3, at
  // -100, is hidden.
  EXPECT_EQ(model.FilterRowText(afv), "-99");
  EXPECT_THAT(ListedPens(model), ElementsAre(1, 2));
  const int grp = ColumnOf(model, PellonPenTable::kFieldGroup);
  ASSERT_TRUE(model.SetFilter(grp, "AB").ok());
  EXPECT_EQ(model.FilterRowText(grp), "AB");
  EXPECT_THAT(ListedPens(model), ElementsAre(1));
  ASSERT_TRUE(model.SetFilter(grp, "").ok());
  EXPECT_THAT(ListedPens(model), ElementsAre(1, 2));
  ASSERT_TRUE(*model.ChangeView(1));
  // After the view change the filter starts at "-100", so pen 3 shows too.
  EXPECT_EQ(model.FilterRowText(ColumnOf(model, PellonPenTable::kFieldDeviation)), "-100");
  EXPECT_THAT(ListedPens(model), ElementsAre(1, 2, 3));

  PenRecord r = PellonPen(5, "", 0);
  EXPECT_TRUE(table.StoreEdit(r, PellonPenTable::kFieldGroup, "XYZ").stored);
  EXPECT_EQ(FieldText(r, table.field(PellonPenTable::kFieldGroup)), "XY");
  EXPECT_EQ(r.ChangeBits(2), 0x20u);
}

// --- Schauer ----------------------------------------------------------------

PenRecord SchauerPen(int16_t pen, int16_t count, int32_t thousandths, int16_t curve) {
  // The pen is written at offset 2, the count at 4, the weight in thousandths at 6 and the curve
  // at 12.
  PenRecord r(SchauerPenTable::kRecordSize);
  r.SetI16(2, pen);
  r.SetI16(4, count);
  r.SetI32(6, thousandths);
  r.SetI16(12, curve);
  return r;
}

TEST_F(MakerPenTablesTest, SchauerWeightCurveFiltersAndChangeBits) {
  SchauerPenTable table;
  PenRecord r = SchauerPen(7, 3, 0, 0);
  const PenStoreResult stored = table.StoreEdit(r, SchauerPenTable::kFieldWeight, "45,67");
  EXPECT_TRUE(stored.rebuild);
  EXPECT_EQ(r.I32(6), 45670);
  // One decimal is shown, so 45.670 is formatted as "45.7".
  EXPECT_EQ(table.ValueCell(r, SchauerPenTable::kFieldWeight, false).text, "45.7");
  EXPECT_TRUE(table.StoreEdit(r, SchauerPenTable::kFieldMaxPct, "12").stored);
  // The weight edit and the Max% edit together leave 0x0204 in the 16-bit change word.
  EXPECT_EQ(r.ChangeBits(2), 0x0204u);
  EXPECT_EQ(table.Label(SchauerPenTable::kFieldCurve), "Kurve1");

  std::vector<std::vector<uint8_t>> records;
  // Pen 8 weighs 60 kg and is on curve 2.
  for (const PenRecord& p : {r, SchauerPen(8, 0, 60000, 2)}) records.emplace_back(p.bytes().begin(), p.bytes().end());
  files_.AddFile(DataFileId::kSchauerP, SchauerPenTable::kRecordSize, records);
  PenScreenModel model(table, files_, 0, 0);
  ASSERT_TRUE(model.Open().ok());
  const int curve = ColumnOf(model, SchauerPenTable::kFieldCurve);
  EXPECT_EQ(model.FilterRowText(curve), "-1");
  EXPECT_EQ(model.HeaderText(curve), "Kurve1");
  // Unlike the Big Dutchman and Funki curve filters, "0" is a real value here. Only "-1" switches
  // the filter off.
  ASSERT_TRUE(model.SetFilter(curve, "0").ok());
  EXPECT_THAT(ListedPens(model), ElementsAre(7));
  ASSERT_TRUE(model.SetFilter(curve, "-1").ok());
  const int weight = ColumnOf(model, SchauerPenTable::kFieldWeight);
  // The weight filter is a lower bound: 40 keeps 45.67 and 60, while 50 keeps only 60.
  ASSERT_TRUE(model.SetFilter(weight, "40").ok());
  EXPECT_THAT(ListedPens(model), ElementsAre(7, 8));
  ASSERT_TRUE(model.SetFilter(weight, "50").ok());
  EXPECT_THAT(ListedPens(model), ElementsAre(8));
  ASSERT_TRUE(*model.ChangeView(1));
  // Pen 7, with 3 animals, is listed under 45.67 kg even though the filter was 50, so the weight
  // filter is not kept after the view change.
  EXPECT_THAT(ListedPens(model), ElementsAre(7));
}

TEST_F(MakerPenTablesTest, ASinglePenOutsideTheFileOpensTheList) {
  std::vector<std::vector<uint8_t>> records;
  for (int16_t pen : {3, 9}) {
    const PenRecord p = SchauerPen(pen, 1, 0, 0);
    records.emplace_back(p.bytes().begin(), p.bytes().end());
  }
  files_.AddFile(DataFileId::kSchauerP, SchauerPenTable::kRecordSize, records);
  SchauerPenTable table;
  // Pen 5 is not in the file, so the model opens the overview list in view 0 and does not show a
  // single pen.
  PenScreenModel model(table, files_, -1, 5);
  ASSERT_TRUE(model.Open().ok());
  EXPECT_FALSE(model.single_pen());
  EXPECT_EQ(model.view(), 0);
  EXPECT_EQ(model.StartRow(), 3);
  // Pen 9 exists, so the model opens straight on its detail.
  PenScreenModel found(table, files_, -1, 9);
  ASSERT_TRUE(found.Open().ok());
  EXPECT_TRUE(found.single_pen());
  EXPECT_EQ(found.level(), PenScreenModel::Level::kDetail);
}

}  // namespace
}  // namespace veltrano::trugo
