/*
 * Checks the order rules on their own, then the order-animals model against files built in memory.
 * Each fixture test writes gilt records and one order, opens them, builds the model on order 0 and
 * fills it. Assertions read records back from the files, so they show that each tick, tag read,
 * typed id and removal is written at once; prompts_.shown holds each question asked.
 */
#include "handheld/registers/batches/order_animals_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/datastore/testing/register_files_fixture.h"
#include "handheld/registers/testing/register_test_support.h"
#include "handheld/resources/texts/language.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;

// Order day 9009 lies in the week starting 9009 (9009 = 7 * 1287).
constexpr int kOrderDay = 9009;

// Order day 9009 with age 10 puts the reference week at 8939..8945, and mode 3 widens it to
// 8925..8959, 35 days. Age counts week starts: 8945 is still 10 weeks old, but 8938 lies in the
// week starting 8932, so it is 11.
TEST(OrderRulesTest, WindowOfTwoWeeksCoversFiveWholeWeeks) {
  const BirthWindow exact = OrderBirthWindow(kOrderDay, 10, 1);
  EXPECT_EQ(exact.first, kOrderDay - 70);
  EXPECT_EQ(exact.last, kOrderDay - 70 + 6);
  const BirthWindow wide = OrderBirthWindow(kOrderDay, 10, 3);  // +- 2 weeks
  EXPECT_EQ(wide.last - wide.first + 1, 5 * 7);
  EXPECT_EQ(wide.first, kOrderDay - 70 - 14);
  EXPECT_FALSE(wide.contains(wide.first - 1));
  EXPECT_FALSE(wide.contains(wide.last + 1));
  EXPECT_EQ(AgeInWeeks(kOrderDay, kOrderDay - 70 + 6), 10);
  EXPECT_EQ(AgeInWeeks(kOrderDay, kOrderDay - 71), 11);  // week boundaries, not spans
}

// In free mode only the set of letters counts: "LLY" suits "YL" despite the doubled L, "Y" fails
// for lacking the order's L, and "LYD" fails on its D.
TEST(OrderRulesTest, BreedMatchesExactlyOrByItsLetters) {
  struct Case {
    const char* gilt;
    const char* order;
    bool equal, free;
  };
  const Case cases[] = {{"LY", "LY", true, true}, {"YL", "LY", false, true}, {"Y", "LY", false, false},
                        {"LYD", "LY", false, false}, {"LLY", "YL", false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(BreedMatches(c.gilt, c.order, BreedMode::kEqual), c.equal) << c.gilt << "/" << c.order;
    EXPECT_EQ(BreedMatches(c.gilt, c.order, BreedMode::kFree), c.free) << c.gilt << "/" << c.order;
  }
}

class OrderAnimalsTest : public RegisterFilesTest {
 protected:
  OrderAnimalsTest() { LanguageIndex = 1; }
  ~OrderAnimalsTest() override { LanguageIndex = 1; }

  // Bytes 4 and 5 are zeroed before the breed is copied there, so a one-letter breed leaves no
  // stray second letter.
  static Bytes Gilt(std::string_view id, int birth, int sex, int order, int status, std::string_view breed = "LY",
                    int32_t tag = 0) {
    Bytes g = GiltBytes(id, birth, sex, tag, order, status);
    g[4] = g[5] = 0;
    std::copy(breed.begin(), breed.end(), g.begin() + 4);
    return g;
  }
  // The files and both file objects are kept as members because the model holds references to
  // them. A choice key of 0 opens the model in delivery mode.
  OrderAnimalsModel& Model(const std::vector<Bytes>& gilts, int32_t key = 1, int ordered = 3) {
    RegisterFiles files;
    files.gilts = gilts;
    files.orders = {OrderBytes(key, "Hansen", kOrderDay, ordered, 10, 0, "LY")};
    DataFileSet& set = Open(files);
    gilt_file_ = std::make_unique<GiltFile>(set);
    orders_ = std::make_unique<OrderFile>(set);
    model_ = std::make_unique<OrderAnimalsModel>(*gilt_file_, prompts_, 0, *orders_->Read(0));
    EXPECT_TRUE(model_->Fill().ok());
    return *model_;
  }
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (const OrderAnimalRow& r : model_->rows()) ids.push_back(r.dyr_id);
    return ids;
  }
  // Reads the gilt from the file, not from the model's rows, so a match proves the change was
  // written.
  GiltRecord Stored(int index) const { return *gilt_file_->Read(index); }

  ScriptedRegisterPrompts prompts_;
  std::unique_ptr<GiltFile> gilt_file_;
  std::unique_ptr<OrderFile> orders_;
  std::unique_ptr<OrderAnimalsModel> model_;
};

// 8939, the first birth day of the exact window for age 10.
constexpr int kReference = kOrderDay - 70;  // the reference week of age 10

// Only two gilts are listed: the candidate, and the gilt already on order 0, which is listed
// though born 30 days before the window. Only that gilt counts as chosen. Free breed mode adds YL;
// mode 3 reaches 14 days back and adds the gilt born 8 days early.
TEST_F(OrderAnimalsTest, ChoosingListsSuitableCandidatesAndTheOrdersGilts) {
  OrderAnimalsModel& m = Model({Gilt("DK0000110", kReference + 3, 0, -1, 0),         // candidate
                                Gilt("DK0000210", kReference - 8, 0, -1, 0),         // a week early
                                Gilt("DK0000310", kReference, 1, -1, 0),             // male
                                Gilt("DK0000410", kReference, 0, 3, 0),              // on another order
                                Gilt("DK0000510", kReference, 0, -1, 2),             // not active
                                Gilt("DK0000610", kReference - 30, 0, 0, 0),         // this order's
                                Gilt("DK0000710", kReference + 2, 0, -1, 0, "YL")});  // breed YL
  EXPECT_THAT(Ids(), ::testing::ElementsAre("DK0000110", "DK0000610"));
  EXPECT_EQ(m.chosen(), 1);
  EXPECT_EQ(m.CountsLine(), "Select: 1/3, Found: 2");

  ASSERT_TRUE(m.ChooseBreedMode(BreedMode::kFree).ok());
  EXPECT_THAT(Ids(), ::testing::ElementsAre("DK0000110", "DK0000610", "DK0000710"));
  ASSERT_TRUE(m.ChooseSelectMode(3).ok());  // +- 2 weeks
  EXPECT_THAT(Ids(), ::testing::ElementsAre("DK0000110", "DK0000210", "DK0000610", "DK0000710"));
  // 8909 lies in the week starting 8904, and 9009 - 8904 = 105 days is 15 weeks.
  EXPECT_EQ(m.histogram().count(15), 1);  // born 30 days before the reference day
}

// Ticking writes order index 0 and the active status with both change flags, and clearing restores
// order -1. A 5-character pen is cut to 4.
TEST_F(OrderAnimalsTest, TickingPutsAGiltOnTheOrderAndClearingTakesItOff) {
  OrderAnimalsModel& m = Model({Gilt("DK0000110", kReference, 0, -1, 0)});
  ASSERT_TRUE(m.SetChecked(0, true).ok());
  GiltRecord g = Stored(0);
  EXPECT_EQ(g.order(), 0);
  EXPECT_EQ(g.status(), kGiltActive);
  EXPECT_EQ(g.flags(), kGiltOrderChanged | kGiltStatusChanged);
  EXPECT_EQ(m.chosen(), 1);
  ASSERT_TRUE(m.SetChecked(0, false).ok());
  EXPECT_EQ(Stored(0).order(), -1);
  EXPECT_EQ(m.chosen(), 0);
  ASSERT_TRUE(m.SetPen(0, "12345").ok());
  EXPECT_EQ(Stored(0).pen(), "1234");
  EXPECT_TRUE(Stored(0).flags() & kGiltTransponderChanged);
}

// Choice key 0 means delivering: only the two gilts on order 0 are listed. Tag 4713 belongs to a
// known gilt that is not listed. A tag read marks its gilt delivered in the file, as ticking
// would.
TEST_F(OrderAnimalsTest, DeliveryByTagIsRecordedAsByTheBox) {
  OrderAnimalsModel& m = Model({Gilt("DK0000110", kReference, 0, 0, 0, "LY", 4711),
                                Gilt("DK0000210", kReference, 0, 0, 0, "LY", 4712),
                                Gilt("DK0000310", kReference, 0, -1, 0, "LY", 4713)},
                               0);
  EXPECT_TRUE(m.delivering());
  ASSERT_EQ(m.rows().size(), 2u);
  auto result = m.ReadTag(false, 4711, "");
  EXPECT_EQ(result.outcome, OrderAnimalsModel::TagOutcome::kChecked);
  EXPECT_EQ(result.row, 0);
  EXPECT_EQ(Stored(0).status(), kGiltDelivered);
  EXPECT_TRUE(Stored(0).flags() & kGiltStatusChanged);
  EXPECT_TRUE(m.changed());
  EXPECT_EQ(m.ReadTag(false, 4711, "").outcome, OrderAnimalsModel::TagOutcome::kAlreadyChecked);
  EXPECT_EQ(m.ReadTag(false, 4713, "").outcome, OrderAnimalsModel::TagOutcome::kNotListed);
  EXPECT_EQ(m.ReadTag(false, 99, "").outcome, OrderAnimalsModel::TagOutcome::kNoGilt);
  EXPECT_EQ(m.CountsLine(), "Order: 1/2, Checked: 3");

  // Closing: the undelivered gilt leaves the order after a yes.
  ASSERT_TRUE(m.DeliveryClose().ok());
  // One question is asked. Then gilt 1, never delivered, has order -1, while delivered gilt 0
  // keeps order 0.
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(Stored(1).order(), -1);
  EXPECT_EQ(Stored(0).order(), 0);
}

// Nothing was delivered here, so the close asks nothing even though the gilt is undelivered.
TEST_F(OrderAnimalsTest, ClosingADeliveryWithoutChangesAsksNothing) {
  OrderAnimalsModel& m = Model({Gilt("DK0000110", kReference, 0, 0, 0)}, 0);
  ASSERT_TRUE(m.DeliveryClose().ok());
  EXPECT_TRUE(prompts_.shown.empty());
}

// All four gilts were born before the window and none is on order 0, so the list starts empty.
// "42" finds SE0004225, the latest born with no order, because NO0004225 is on order 2. A second
// "42" is refused rather than falling back to DK0004225, which the full id still finds.
TEST_F(OrderAnimalsTest, TypedRunningNumberTakesTheLaterBornFreeGilt) {
  OrderAnimalsModel& m = Model({Gilt("DK0004225", kReference - 50, 0, -1, 0), Gilt("SE0004225", kReference - 40, 0, -1, 0),
                                Gilt("NO0004225", kReference - 30, 0, 2, 0), Gilt("04225", kReference - 100, 0, -1, 0)});
  ASSERT_TRUE(m.rows().empty());
  int row = m.AddEmptyRow();
  EXPECT_TRUE(m.TakeTyped(row, "42"));
  EXPECT_EQ(m.rows()[0].dyr_id, "SE0004225");
  row = m.AddEmptyRow();
  EXPECT_FALSE(m.TakeTyped(row, "42"));         // already listed
  EXPECT_FALSE(m.TakeTyped(row, "NO0004225"));  // ordered already
  EXPECT_FALSE(m.TakeTyped(row, "4"));
  EXPECT_TRUE(m.TakeTyped(row, "DK0004225"));
}

// Removing the unticked candidate asks nothing and leaves "Polte.dat" byte for byte unchanged. Row
// 0 then holds the ticked gilt of order 0, and a cancel keeps it listed.
TEST_F(OrderAnimalsTest, DeletingAsksOnlyForTickedGilts) {
  OrderAnimalsModel& m = Model({Gilt("DK0000110", kReference, 0, -1, 0), Gilt("DK0000210", kReference, 0, 0, 0)});
  const Bytes before = File("Polte.dat");
  ASSERT_TRUE(*m.DeleteRow(0));  // an unticked candidate: no question, nothing written
  EXPECT_TRUE(prompts_.shown.empty());
  EXPECT_EQ(File("Polte.dat"), before);
  prompts_.answers = {kIdCancel};
  EXPECT_FALSE(*m.DeleteRow(0));
  EXPECT_EQ(m.rows().size(), 1u);
  // With no scripted answer left, the removal goes ahead: the gilt's order returns to -1 and the
  // chosen count to 0.
  EXPECT_TRUE(*m.DeleteRow(0));
  EXPECT_EQ(Stored(1).order(), -1);
  EXPECT_EQ(m.chosen(), 0);
}

// The model only opens the files here. The stored 12 is checked at offset 12 + 17: past the 12
// bytes before record 0, at its number-ordered field.
TEST_F(OrderAnimalsTest, OrdersListAndNumberOrdered) {
  Model({}, 0);
  const std::vector<OrderRow> rows = OrderRows(*orders_, -1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].customer, "Hansen");
  EXPECT_EQ(rows[0].ordered, "3");
  EXPECT_EQ(rows[0].sex, "S");
  EXPECT_FALSE(rows[0].ordered_editable);
  ASSERT_TRUE(SetNumberOrdered(*orders_, 0, "x").ok());
  EXPECT_EQ(orders_->Read(0)->ordered(), 0);
  ASSERT_TRUE(SetNumberOrdered(*orders_, 0, "12").ok());
  EXPECT_EQ(Le16At(File("Bestil.dat"), 12 + 17), 12);
}

}  // namespace
}  // namespace veltrano::trugo
