/*
 * Tests the batch-id helpers, the breed age limits and TestBatchModel over register files built in
 * memory. Each fixture writes gilt and Hold.dat bytes, opens them through the register-files
 * fixture, and wires the model to scripted prompts and to a picker that records what it is
 * offered. Tests then drive the model the way the screen does: Load, then NewBatch or Open, then
 * typed animal ids, weights and test days, then Close. They check the listed rows and what was
 * written back to both files. Answers are queued in prompts_.answers before a call that asks, and
 * every message shown is collected in prompts_.shown.
 */
#include "handheld/registers/batches/test_batch_model.h"

#include <gtest/gtest.h>

#include "handheld/datastore/day_number.h"
#include "handheld/datastore/testing/register_files_fixture.h"
#include "handheld/registers/batches/batch_identity.h"
#include "handheld/registers/testing/register_test_support.h"
#include "handheld/resources/texts/language.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;

// The five parts are joined digit by digit: 10, 123, 1, 05 and 2 give 101231052, and BatchIdFarm
// takes the three farm digits back out. The defaults for a year begin with its last two digits.
TEST(BatchIdentityTest, PartsMakeTheId) {
  EXPECT_EQ(ComposeBatchId(10, 123, 1, 5, 2), 101231052);
  EXPECT_EQ(BatchIdFarm(101231052), 123);
  EXPECT_EQ(ComposeBatchId(99, 999, 9, 99, 9), 999999999);
  EXPECT_EQ(BatchIdDefaults(2026), (std::array<int, 5>{26, 0, 1, 1, 1}));
}

// In test mode 1 each breed has its own limit, and mode 2 has none (0), so AgeOverLimit never
// marks. With limit 70 and weight 30 the mark starts past 100 days: 30 + 70 < 101 holds but 30 +
// 70 < 100 does not.
TEST(BatchAgeTest, LimitsByBreedInTestModeOne) {
  EXPECT_EQ(BatchAgeLimit(1, "DD"), 70);
  EXPECT_EQ(BatchAgeLimit(1, "LL"), 67);
  EXPECT_EQ(BatchAgeLimit(1, "LY"), 71);
  EXPECT_EQ(BatchAgeLimit(2, "DD"), 0);
  EXPECT_TRUE(AgeOverLimit(70, 30, 101));
  EXPECT_FALSE(AgeOverLimit(70, 30, 100));
  EXPECT_FALSE(AgeOverLimit(0, 30, 500));
}

class TestBatchTest : public RegisterFilesTest {
 protected:
  // The expected messages below are the texts of language 1.
  TestBatchTest() { LanguageIndex = 1; }

  // A gilt that may be tested, born 30 days ago.
  static Bytes Gilt(std::string_view id, int sex = 0, std::string_view breed = "LY", int born_days_ago = 30) {
    // Bytes 4 and 5 hold the breed; they are cleared first so a one-letter breed leaves no old
    // letter behind. Byte 22 set to 1 lets the gilt into a batch;
    // BreedAndPermissionChecksByTestMode clears it to bar one.
    Bytes g = GiltBytes(id, TodayDayNumber() - born_days_ago, sex);
    g[4] = g[5] = 0;
    std::copy(breed.begin(), breed.end(), g.begin() + 4);
    g[22] = 1;
    return g;
  }
  TestBatchModel& Model(int32_t mode, const std::vector<Bytes>& gilts, const std::vector<Bytes>& batches) {
    RegisterFiles files;
    files.gilts = gilts;
    files.hold = HoldBytes({"1230000125"}, mode, batches);
    DataFileSet& set = Open(files);
    gilt_file_ = std::make_unique<GiltFile>(set);
    hold_ = std::make_unique<HoldFile>(set);
    // The picker keeps each offered list in offers_ and answers pick_, which is position 1 unless
    // a test changes it.
    model_ = std::make_unique<TestBatchModel>(*gilt_file_, *hold_, prompts_, [this](const std::vector<int>& offered) {
      offers_.push_back(offered);
      return pick_;
    });
    // Every test uses the rows, so Load has to succeed here.
    EXPECT_TRUE(model_->Load().ok());
    return *model_;
  }
  GiltRecord Stored(int index) const { return *gilt_file_->Read(index); }

  ScriptedRegisterPrompts prompts_;
  std::unique_ptr<GiltFile> gilt_file_;
  std::unique_ptr<HoldFile> hold_;
  std::unique_ptr<TestBatchModel> model_;
  std::vector<std::vector<int>> offers_;
  int pick_ = 1;
};

TEST_F(TestBatchTest, NewBatchIsAppendedUnlessItsIdExists) {
  TestBatchModel& m = Model(1, {}, {BatchBytes(3, 0, "LY", 101231052), BatchBytes(0, 0, "", 0)});
  ASSERT_EQ(m.rows().size(), 1u);  // the litter record is not listed
  EXPECT_FALSE(m.NewBatch(101231052)->has_value());
  EXPECT_EQ(prompts_.shown, std::vector<std::string>{"The group is already created"});
  EXPECT_EQ(hold_->batch_count(), 2);

  // The new batch is listed as row 1 but stored as record 2, because the unlisted record still
  // takes a place in Hold.dat. It is open and flagged as created and changed here, which is what
  // makes its id editable.
  std::optional<int> row = *m.NewBatch(101231053);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(*row, 1);
  EXPECT_EQ(hold_->batch_count(), 3);
  const BatchRecord stored = *hold_->Read(2);
  EXPECT_EQ(stored.state(), kBatchOpen);
  EXPECT_EQ(stored.flags(), kBatchCreatedHere | kBatchChangedHere);
  EXPECT_TRUE(m.rows()[1].id_editable);
  // An id is refused when it is 0 or is held by another row; an accepted id is written to the
  // record at once.
  EXPECT_FALSE(*m.SetBatchId(1, "101231052"));  // another batch's id
  EXPECT_FALSE(*m.SetBatchId(1, "0"));
  EXPECT_TRUE(*m.SetBatchId(1, "101231054"));
  EXPECT_EQ(hold_->Read(2)->batch_id(), 101231054);
  EXPECT_FALSE(*m.Open(0));  // closed
}

TEST_F(TestBatchTest, ModeOneWeightsAndAgeLimitOfTheFirstAnimalsBreed) {
  TestBatchModel& m = Model(1, {Gilt("1230004525", 0, "DD"), Gilt("1230004625", 1, "DD")},
                            {BatchBytes(2, 0, "", 101231052)});
  // Before any animal the batch has no breed and its limit is 71. The first animal's breed, DD,
  // becomes the batch's breed and its limit becomes 70, and the animal gets today as its test day.
  ASSERT_TRUE(*m.Open(0));
  EXPECT_EQ(m.age_limit(), 71);
  ASSERT_TRUE(*m.TypeAnimalId(0, "45"));  // running number on the batch's farm 123
  EXPECT_EQ(m.open_batch().breed(), "DD");
  EXPECT_EQ(m.age_limit(), 70);
  EXPECT_EQ(m.open_batch().animal(0).test_day, TodayDayNumber());
  // The weight bounds 28 and 34 are both accepted, and the last accepted value is the one kept.
  for (const char* refused : {"27", "35"}) EXPECT_FALSE(m.SetWeight(0, refused)) << refused;
  for (const char* accepted : {"28", "34"}) EXPECT_TRUE(m.SetWeight(0, accepted)) << accepted;
  EXPECT_EQ(m.open_batch().animal(0).weight, 34);
  EXPECT_FALSE(m.SetTestDay(0, "310299", -1));
  // A running number that matches no gilt is refused with "Not found".
  EXPECT_FALSE(*m.TypeAnimalId(1, "99"));
  EXPECT_EQ(prompts_.shown.back(), "Not found");
}

TEST_F(TestBatchTest, ADuplicateIsRefusedBeforeItsSexIsSwitched) {
  TestBatchModel& m = Model(2, {Gilt("DK1230000125", 0), Gilt("DK1230000225", 1), Gilt("DK1230000325", 1)},
                            {BatchBytes(2, 0, "", 101231052), BatchBytes(3, 1, "LY", 55, {"DK1230000225"})});
  ASSERT_TRUE(*m.Open(0));
  ASSERT_TRUE(*m.TypeAnimalId(0, "DK1230000125"));
  // The gilt is already in batch 55. It is refused with that batch's id, and its record is left
  // untouched: its sex stays 1 and no flag is set, so the duplicate check runs before any sex
  // change.
  EXPECT_FALSE(*m.TypeAnimalId(1, "DK1230000225"));
  EXPECT_EQ(prompts_.shown, std::vector<std::string>{"The animal is already in hold: 55"});
  EXPECT_EQ(Stored(1).sex(), 1);  // never switched
  EXPECT_EQ(Stored(1).flags(), 0);

  // A gilt of the other sex is switched only after the user's OK. Cancel leaves sex 1; OK stores
  // sex 0 with kGiltSexChanged, and the animal is added.
  prompts_.answers = {kIdCancel};
  EXPECT_FALSE(*m.TypeAnimalId(1, "DK1230000325"));
  EXPECT_EQ(Stored(2).sex(), 1);
  prompts_.answers = {kIdOk};
  EXPECT_TRUE(*m.TypeAnimalId(1, "DK1230000325"));
  EXPECT_EQ(Stored(2).sex(), 0);
  EXPECT_EQ(Stored(2).flags(), kGiltSexChanged);
  EXPECT_EQ(m.open_batch().animal_count(), 2);

  // The same animal re-typed on its row keeps the count and the test day.
  EXPECT_TRUE(*m.TypeAnimalId(0, "DK1230000125"));
  EXPECT_EQ(m.open_batch().animal_count(), 2);
  // An animal typed twice in the open batch is a duplicate.
  EXPECT_FALSE(*m.TypeAnimalId(2, "DK1230000125"));
  // Close writes the kept entries back into record 0: two animals, the second being the id typed
  // on row 1.
  ASSERT_TRUE(m.Close().ok());
  EXPECT_EQ(hold_->Read(0)->animal_count(), 2);
  EXPECT_EQ(hold_->Read(0)->animal_id(1), "DK1230000325");
}

TEST_F(TestBatchTest, BreedAndPermissionChecksByTestMode) {
  Bytes barred = Gilt("DK9990000425", 0);
  barred[22] = 0;
  TestBatchModel& m = Model(1, {Gilt("1230000125", 0, "LY"), Gilt("1230000225", 0, "DD"), barred},
                            {BatchBytes(2, 0, "", 101231052)});
  ASSERT_TRUE(*m.Open(0));
  ASSERT_TRUE(*m.TypeAnimalId(0, "1230000125"));
  // After an LY animal a DD gilt has the wrong breed. The gilt with byte 22 cleared is refused
  // with the group message.
  EXPECT_FALSE(*m.TypeAnimalId(1, "1230000225"));
  EXPECT_FALSE(*m.TypeAnimalId(1, "DK9990000425"));
  EXPECT_EQ(prompts_.shown, (std::vector<std::string>{"The animal has the wrong breed",
                                                      "The animal can not be put into group"}));
}

TEST_F(TestBatchTest, AnyBreedModeOffersSeveralFarmsInAPickList) {
  TestBatchModel& m = Model(2, {Gilt("1230000125", 0, "LY"), Gilt("4560000125", 0, "DD"), Gilt("7770000225", 0, "DD")},
                            {BatchBytes(2, 0, "", 101231052)});
  ASSERT_TRUE(*m.Open(0));
  // "2" matches only 7770000225, so the picker is not called. "1" then matches the gilts on farms
  // 123 and 456; indexes {0, 1} are offered and position 1 is chosen.
  ASSERT_TRUE(*m.TypeAnimalId(0, "2"));  // one fit: no list
  EXPECT_TRUE(offers_.empty());
  ASSERT_TRUE(*m.TypeAnimalId(1, "1"));
  ASSERT_EQ(offers_.size(), 1u);
  EXPECT_EQ(offers_[0], (std::vector<int>{0, 1}));
  EXPECT_EQ(m.open_batch().animal_id(1), "4560000125");  // position 1 chosen, breed not checked
  ASSERT_TRUE(*m.TypeAnimalId(2, "1"));  // the one left: taken without a list
  EXPECT_EQ(offers_.size(), 1u);
  // None passes now: the message of the gilt on the batch's own farm is shown.
  EXPECT_FALSE(*m.TypeAnimalId(3, "1"));
  EXPECT_EQ(prompts_.shown, std::vector<std::string>{"The animal is already in hold: 101231052"});
}

TEST_F(TestBatchTest, AFullBatchTakesNoFurtherAnimal) {
  std::vector<std::string> ids;
  for (int i = 0; i < 50; ++i) ids.push_back("X" + std::to_string(i));
  // Fifty entries reach batch_layout::kMaxAnimals: the appended row 50 is refused until deleting
  // row 3 after the user's OK brings the count to 49.
  TestBatchModel& m = Model(2, {Gilt("DK1230000125", 0)}, {BatchBytes(2, 0, "LY", 101231052, ids)});
  ASSERT_TRUE(*m.Open(0));
  EXPECT_FALSE(m.can_add_animal());
  EXPECT_FALSE(*m.TypeAnimalId(50, "DK1230000125"));
  prompts_.answers = {kIdOk};
  ASSERT_TRUE(m.DeleteAnimal(3));
  EXPECT_EQ(m.open_batch().animal_count(), 49);
  EXPECT_TRUE(m.can_add_animal());
}

}  // namespace
}  // namespace veltrano::trugo
