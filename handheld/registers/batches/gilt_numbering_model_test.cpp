/*
 * Tests the model on in-memory register files. The fixture builds the hold file from id series and
 * batch records, plus a gilt file and a sow whose series index and piglet count are patched into
 * bytes 26 and 27, born on a 2025 day. Number() accepts a row's proposals with a chosen sex
 * letter. The scripted prompts record each message and caption shown.
 */
#include "handheld/registers/batches/gilt_numbering_model.h"

#include <gtest/gtest.h>

#include "handheld/datastore/day_number.h"
#include "handheld/datastore/testing/register_files_fixture.h"
#include "handheld/registers/testing/register_test_support.h"
#include "handheld/resources/texts/language.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;

// The year is given as an offset from 1980; the birth year expected throughout is 25.
const int16_t kFarrowed = static_cast<int16_t>(DayNumberFromDate({14, 3, 2025 - 1980}));

class GiltNumberingTest : public RegisterFilesTest {
 protected:
  // Selects the language whose texts the assertions compare, where "S" is the female letter and
  // "B" the male one.
  GiltNumberingTest() { LanguageIndex = 1; }

  GiltNumberingModel& Model(const std::vector<std::string>& series, int series_index, int piglets, int females,
                            const std::vector<Bytes>& gilts = {}, const std::vector<Bytes>& batches = {}) {
    RegisterFiles files;
    files.gilts = gilts;
    files.hold = HoldBytes(series, 2, batches);
    DataFileSet& set = Open(files);
    gilt_file_ = std::make_unique<GiltFile>(set);
    hold_ = std::make_unique<HoldFile>(set);
    model_ = std::make_unique<GiltNumberingModel>(*gilt_file_, *hold_, prompts_);
    Bytes sow = SowBytes(1, "1");
    // Byte 26 is the series index read at kSowIdSeriesOffset; byte 27 becomes the litter's animal
    // maximum.
    sow[26] = static_cast<uint8_t>(series_index);
    sow[27] = static_cast<uint8_t>(piglets);
    EXPECT_TRUE(model_->SetLitter(SowRecord::FromBytes(sow), females, kFarrowed).ok());
    return *model_;
  }
  // Numbers the next animal with its proposed id and `sex` letter.
  void Number(GiltNumberingModel& m, const char* sex) {
    ASSERT_TRUE(m.AddRow());
    // Before the id is accepted, the pending row's index equals numbered().
    const int row = m.numbered();
    ASSERT_EQ(m.SetId(row, m.row(row).dyr_id), GiltNumberingModel::Edit::kAccepted);
    ASSERT_TRUE(m.SetSex(row, sex)) << row;
  }

  ScriptedRegisterPrompts prompts_;
  std::unique_ptr<GiltFile> gilt_file_;
  std::unique_ptr<HoldFile> hold_;
  std::unique_ptr<GiltNumberingModel> model_;
};

TEST_F(GiltNumberingTest, DashedSeriesProposesAMaleAndAdvancesKeepingTheDash) {
  // A dashed series proposes a male first. An id ending in 24 is refused with the year message;
  // accepting the proposal writes "-DK1230004625", dash kept, into Hold.dat at byte 12. A short id
  // then drops the new row.
  GiltNumberingModel& m = Model({"-DK1230004525"}, 0, 5, 3);
  EXPECT_EQ(m.birth_year(), 25);
  ASSERT_TRUE(m.AddRow());
  EXPECT_FALSE(m.AddRow());  // one new row at a time
  EXPECT_EQ(m.row(0).dyr_id, "DK1230004525");
  EXPECT_EQ(m.row(0).sex, 1);
  EXPECT_EQ(m.SetId(0, "DK1230004524"), GiltNumberingModel::Edit::kRefused);
  EXPECT_EQ(prompts_.shown, std::vector<std::string>{"Birth year and Id do not fit together"});
  ASSERT_EQ(m.SetId(0, "DK1230004525"), GiltNumberingModel::Edit::kAccepted);
  EXPECT_EQ(m.numbered(), 1);
  EXPECT_EQ(hold_->Series(0), "-DK1230004625");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&File("Hold.dat")[12]), 13), "-DK1230004625");
  ASSERT_TRUE(m.AddRow());
  EXPECT_EQ(m.SetId(1, "DK1"), GiltNumberingModel::Edit::kDropNewRow);
}

TEST_F(GiltNumberingTest, FemaleMaximumThreeOfFiveTurnsTheFourthProposalMale) {
  // After three females the fourth proposal is male. "S" is over the maximum of 3, "x" matches no
  // letter, and lowercase "b" is upper-cased to the male letter.
  GiltNumberingModel& m = Model({"DK1230000125"}, 0, 5, 3);
  for (int i = 0; i < 3; ++i) Number(m, "s");
  ASSERT_TRUE(m.AddRow());
  EXPECT_EQ(m.row(3).sex, 1);
  EXPECT_FALSE(m.SetSex(3, "S"));
  EXPECT_FALSE(m.SetSex(3, "x"));
  EXPECT_TRUE(m.SetSex(3, "b"));
  ASSERT_EQ(m.SetId(3, m.row(3).dyr_id), GiltNumberingModel::Edit::kAccepted);
  // With a male maximum of 2 and one male, row 0 may turn male but row 1 may not.
  EXPECT_FALSE(m.SetSex(0, "B") && m.SetSex(1, "B"));  // only two males fit
  // Three accepted proposals advanced the series from 0125 to 0425.
  EXPECT_EQ(m.row(3).dyr_id, "DK1230000425");
}

TEST_F(GiltNumberingTest, TagsNumberNewAnimalsUpToTheMaximum) {
  // With one animal numbered, each tag read on the last row numbers a new one: 1001 goes to row 1,
  // 1002 and 1003 to rows 2 and 3. 1004 and 1005 find the litter of 4 full and overwrite row 3,
  // and the series ends at 0525.
  GiltNumberingModel& m = Model({"DK1230000125"}, 0, 4, 2);
  Number(m, "S");
  int row = 0;
  for (int tag = 1; tag <= 5; ++tag) row = m.ReadTag(row, true, 1000 + tag);
  EXPECT_EQ(m.numbered(), 4);
  EXPECT_EQ(m.row(3).dyr_id, "DK1230000425");
  EXPECT_EQ(m.row(3).tag, 1005);  // the last tags overwrite the full litter's last row
  EXPECT_EQ(m.row(1).tag, 1001);
  EXPECT_EQ(hold_->Series(0), "DK1230000525");
  EXPECT_TRUE(m.SetSexByKey(1, 4));
  EXPECT_EQ(m.row(1).sex, 1);
  EXPECT_TRUE(m.SetTag(2, "12-34"));
  EXPECT_EQ(m.row(2).tag, -120034);
  EXPECT_FALSE(m.SetTag(2, "200000-1"));
}

TEST_F(GiltNumberingTest, OkWarnsAndAppendsTheLitterRecord) {
  Bytes on_file = GiltBytes("DK0000", kFarrowed, 0);
  // Sets the gilt's mother to "1", the sow's number, so SetLitter counts it.
  std::copy_n("1", 1, on_file.begin() + 35);
  // One unrelated batch record is already in the hold file, so the litter is appended as the
  // second record.
  GiltNumberingModel& m = Model({"DK1230000125"}, 0, 3, 1, {on_file}, {BatchBytes(3, 0, "LY", 9)});
  ASSERT_EQ(prompts_.shown.size(), 1u);  // the litter's gilt on file
  EXPECT_EQ(prompts_.shown[0], "DK0000");
  EXPECT_EQ(prompts_.captions[0], "No: 1 (0, 1)");
  ASSERT_TRUE(m.AddRow());
  // The gilt on file already fills the female maximum of 1, yet the first proposal is female.
  // Finish then warns "2, max. 1" and still writes.
  EXPECT_EQ(m.row(0).sex, 0);  // proposals count the rows, not the gilts on file
  ASSERT_EQ(m.SetId(0, m.row(0).dyr_id), GiltNumberingModel::Edit::kAccepted);
  ASSERT_TRUE(m.SetSex(0, "S"));
  ASSERT_TRUE(m.Finish().ok());
  EXPECT_EQ(prompts_.shown.back(), "To many females: 2, max. 1");
  EXPECT_EQ(hold_->batch_count(), 2);
  const BatchRecord litter = *hold_->Read(1);
  EXPECT_EQ(litter.litter_sow(), 1);
  EXPECT_EQ(litter.litter_count(), 1);
  EXPECT_EQ(litter.litter_animal(0).dyr_id, "DK1230000125");
}

TEST_F(GiltNumberingTest, StoredLitterIsReopenedAsStored) {
  BatchRecord stored;
  stored.set_state(kLitterOpen);
  stored.set_litter_sow(1);
  for (int i = 0; i < 3; ++i) stored.set_litter_animal(i, {"DK12300" + std::to_string(i) + "0125", 0, 0, "", ""});
  stored.set_litter_count(3);
  const Bytes bytes(stored.bytes().begin(), stored.bytes().end());
  // The stored three females exceed the maximum of 2 but are left as stored, and Finish rewrites
  // the record in place.
  GiltNumberingModel& m = Model({"DK1230000425"}, 0, 5, 2, {}, {bytes});
  EXPECT_EQ(m.numbered(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.row(i).sex, 0) << i;  // three females over a maximum of 2 stay
  ASSERT_TRUE(m.Finish().ok());
  EXPECT_EQ(hold_->batch_count(), 1);  // written in place
}

TEST_F(GiltNumberingTest, LitterNeverPassesThirtyTwoAndTheSeriesNeverWraps) {
  // 40 piglets are capped at 32 animals. The series steps from 99998 to 99999 and then stays at
  // the top of its range; the other ids are typed.
  GiltNumberingModel& m = Model({"DK9999825"}, 0, 40, 40);
  Number(m, "S");
  EXPECT_EQ(hold_->Series(0), "DK9999925");
  Number(m, "S");
  EXPECT_EQ(hold_->Series(0), "DK9999925");  // at the top: stays
  for (int i = 2; i < 32; ++i) {
    ASSERT_TRUE(m.AddRow());
    ASSERT_EQ(m.SetId(i, "DK" + std::to_string(10000 + i) + "25"), GiltNumberingModel::Edit::kAccepted);
  }
  EXPECT_FALSE(m.AddRow());
  // With the litter full, a tag on the last row cannot add one and lands on row 31.
  EXPECT_EQ(m.ReadTag(31, true, 77), 31);
  EXPECT_EQ(m.numbered(), 32);
}

TEST_F(GiltNumberingTest, SeriesIndexOutsideTheFileIsNeverWritten) {
  // Series index 7 has no series: the proposal is empty, and a typed id is accepted without
  // changing Hold.dat.
  GiltNumberingModel& m = Model({"DK1230000125"}, 7, 3, 2);
  const Bytes before = File("Hold.dat");
  ASSERT_TRUE(m.AddRow());
  EXPECT_EQ(m.row(0).dyr_id, "");
  ASSERT_EQ(m.SetId(0, "DK1230000125"), GiltNumberingModel::Edit::kAccepted);
  EXPECT_EQ(File("Hold.dat"), before);
}

}  // namespace
}  // namespace veltrano::trugo
