// The gilt card's rules on a sample herd: search with its tie-breaks,
// stepping, status and order, sex, the status day, station fields, tags,
// and the event lists with their treatment courses.
#include "handheld/registers/gilts/gilt_card_model.h"

#include <gtest/gtest.h>

#include "handheld/datastore/day_number.h"
#include "handheld/registers/gilts/gilt_labels.h"
#include "handheld/registers/testing/gilt_screen_fixture.h"

namespace veltrano::trugo {
namespace {

// Drives GiltCardModel directly against the fixture's data files. Each check of a write reads the
// gilt back from the file through Gilt(index) rather than trusting the model's own copy.
class GiltCardModelTest : public GiltScreenFixture {
 protected:
  void SetUp() override {
    GiltScreenFixture::SetUp();
    // Set before the model is built. Every expected prompt text below is compared in the language
    // this selects, so changing it breaks those comparisons.
    LanguageIndex = 1;
    // The pause callback only counts its calls. The tag test expects exactly one call per message
    // a tag read shows.
    model_ = std::make_unique<GiltCardModel>(files(), prompts_, [this] { ++pauses_; });
  }

  // Rewrites gilt `index` with `change` applied.
  void Change(int index, const std::function<void(GiltRecord&)>& change) {
    // Change writes through gilts_ and bypasses the model, so a gilt the model already shows keeps
    // its old copy. That is why tests call Load after Change.
    GiltRecord g = Gilt(index);
    change(g);
    ASSERT_TRUE(gilts_->Write(index, g).ok());
  }

  // Collects each message the model shows; the expected strings show the caption and the text
  // joined as "caption: text".
  RecordingPrompts prompts_;
  int pauses_ = 0;
  std::unique_ptr<GiltCardModel> model_;
};

// Gilts 5 and 6 share birth day 16100, later than gilt 3's 16000. So "12345" picks 5 over 3 by
// birth day, and 5 over 6 by file order.
TEST_F(GiltCardModelTest, SearchByAnimalIdAndRunningNumberWithTheTieBreaks) {
  Change(3, [](GiltRecord& g) { g.set_dyr_id("DK771234505"); g.set_birth_day(16000); });
  Change(5, [](GiltRecord& g) { g.set_dyr_id("SE881234599"); g.set_birth_day(16100); });  // same Lbnr, born later
  Change(6, [](GiltRecord& g) { g.set_dyr_id("NO991234501"); g.set_birth_day(16100); });  // same day, later in the file
  Change(8, [](GiltRecord& g) { g.set_dyr_id("123405"); });  // six characters: only ever an animal id
  struct Case {
    const char* text;
    int found;
    const char* message;
  } cases[] = {
      {"DK771234505", 3, nullptr},
      {"12346", -1, "IsoReader: Lbnr 12346 not found"},
      {"12345", 5, nullptr},  // the latest born; equal birth days: the first in the file
      {"100", 0, nullptr},
      {"123405", 8, nullptr},
      {"DK0000000", -1, "IsoReader: ID DK0000000  not found"},
      {"", -1, "IsoReader: Lbnr 0 not found"},
  };
  // Clearing before each search makes the size check count only that search's message.
  for (const Case& c : cases) {
    prompts_.shown.clear();
    Result<int> found = model_->Search(c.text);
    // A search that finds nothing is still an ok result; it carries -1 and one message, not an
    // error status.
    ASSERT_TRUE(found.ok()) << c.text;
    EXPECT_EQ(*found, c.found) << c.text;
    if (c.message != nullptr) {
      ASSERT_EQ(prompts_.shown.size(), 1u) << c.text;
      EXPECT_EQ(prompts_.shown[0], c.message);
    } else {
      EXPECT_TRUE(prompts_.shown.empty()) << c.text;
    }
  }
}

// With no gilt loaded, stepping back lands on the last gilt. At either end the step stays put, and
// a failed Load leaves the shown gilt at 0.
TEST_F(GiltCardModelTest, StepsStopAtTheEndsAndUpFromNoGiltGoesToTheLast) {
  const int last = gilts_->count() - 1;
  EXPECT_EQ(model_->PreviousIndex(), last);
  ASSERT_TRUE(model_->Load(last).ok());
  EXPECT_EQ(model_->NextIndex(), last);
  ASSERT_TRUE(model_->Load(0).ok());
  EXPECT_EQ(model_->PreviousIndex(), 0);
  EXPECT_EQ(model_->NextIndex(), 1);
  EXPECT_FALSE(model_->Load(last + 1).ok());
  EXPECT_EQ(model_->index(), 0);
}

// Each case rewrites gilt 4 and loads it, so ChooseStatus starts from that case's status and
// order. Flags are compared as the loaded flags plus the new bits, so bits already set stay set.
TEST_F(GiltCardModelTest, StatusChangesSetTheirFlagsAndTakeTheGiltOffItsOrder) {
  using namespace gilt_rows;
  struct Case {
    const char* name;
    int8_t status;
    int16_t order;
    int entry;
    int8_t status_after;
    int16_t order_after;
    uint8_t flags_after;
  } cases[] = {
      {"on order, dead", kGiltActive, 0, 1, kGiltDead, -1, kGiltOrderChanged | kGiltStatusChanged},
      {"on order, Reserveret again", kGiltActive, 2, 4, kGiltActive, 2, 0},
      {"dead with a day, active", kGiltDead, -16700, 0, kGiltActive, -1, kGiltStatusChanged},
      {"dead with a day, unsuitable", kGiltDead, -16700, 3, kGiltUnsuitable, -16700, kGiltStatusChanged},
      {"active, the same entry", kGiltActive, -1, 0, kGiltActive, -1, 0},
      {"transferred: no choice", kGiltTransferred, -1, 0, kGiltTransferred, -1, 0},
      {"unknown byte: no choice", 9, -1, 0, 9, -1, 0},
  };
  for (const Case& c : cases) {
    Change(4, [&](GiltRecord& g) {
      g.set_status(c.status);
      g.set_order(c.order);
    });
    ASSERT_TRUE(model_->Load(4).ok());
    const uint8_t flags_before = model_->gilt().flags();
    ASSERT_TRUE(model_->ChooseStatus(c.entry).ok()) << c.name;
    const GiltRecord after = Gilt(4);
    EXPECT_EQ(after.status(), c.status_after) << c.name;
    EXPECT_EQ(after.order(), c.order_after) << c.name;
    EXPECT_EQ(after.flags(), flags_before | c.flags_after) << c.name;
    // The model's copy must equal the written bytes, so the card shows nothing that was not saved.
    EXPECT_EQ(model_->gilt().bytes(), after.bytes()) << c.name;  // shown as written
  }
}

// StatusChoiceOf needs no files. An active gilt on order 3 gets five entries with the last one
// selected, and an unknown status byte gets an empty list.
TEST_F(GiltCardModelTest, StatusListFollowsStatusAndOrder) {
  using namespace gilt_rows;
  GiltRecord g;
  g.set_order(3);
  g.set_status(kGiltDelivered);
  EXPECT_EQ(StatusChoiceOf(g).rows, std::vector<int>{kDelivered});
  // A delivered gilt's single entry cannot be changed by the user.
  EXPECT_FALSE(StatusChoiceOf(g).enabled);
  g.set_status(kGiltActive);
  EXPECT_EQ(StatusChoiceOf(g).rows, (std::vector<int>{kActive, kDead, kSlaughtered, kUnsuitable, kReserved}));
  EXPECT_EQ(StatusChoiceOf(g).selected, 4);
  g.set_order(-1);
  g.set_status(kGiltTransferred);
  EXPECT_EQ(StatusChoiceOf(g).rows, std::vector<int>{kTransferred});
  g.set_status(kGiltUnsuitable);
  EXPECT_EQ(StatusChoiceOf(g).selected, 3);
  EXPECT_TRUE(StatusChoiceOf(g).enabled);
  g.set_status(-7);
  EXPECT_TRUE(StatusChoiceOf(g).rows.empty());
}

TEST_F(GiltCardModelTest, StatusDayPenSexAndTransponder) {
  // A dead gilt with birth day 16700 lets SetStatusDay be tested against the birth-day limit.
  Change(2, [](GiltRecord& g) { g.set_birth_day(16700); g.set_status(kGiltDead); g.set_order(-1); });
  ASSERT_TRUE(model_->Load(2).ok());
  const size_t events = model_->rows(GiltView::kSupplementary).size();
  // Both refusals return false and show one message each: the date before the birth day gets the
  // "later than" text, and the unreadable text gets the date error.
  EXPECT_FALSE(*model_->SetStatusDay("010180"));  // before the birth day
  EXPECT_FALSE(*model_->SetStatusDay("xx"));
  ASSERT_EQ(prompts_.shown.size(), 2u);
  EXPECT_EQ(prompts_.shown[0].rfind("Trugo: Illegal date, must be later than - ", 0), 0u);
  EXPECT_EQ(prompts_.shown[1], "Trugo: Error: Date");
  const int day = 16750;
  // A valid day 16750 is stored as order -16750, read back by StatusDay as 16750, and adds one
  // supplementary event dated that day.
  ASSERT_TRUE(*model_->SetStatusDay(FormatDayNumber(day).view()));
  EXPECT_EQ(Gilt(2).order(), -day);
  EXPECT_EQ(model_->StatusDay(), day);
  ASSERT_EQ(model_->rows(GiltView::kSupplementary).size(), events + 1);
  EXPECT_EQ(model_->rows(GiltView::kSupplementary).back().record.day(), day);

  // "B12345" keeps only its first four characters, "B123", and sets the pen-changed flag.
  ASSERT_TRUE(model_->SetPen("B12345").ok());
  EXPECT_EQ(Gilt(2).pen(), "B123");
  EXPECT_TRUE(Gilt(2).flags() & kGiltPenChanged);
  const int8_t sex = Gilt(2).sex();
  ASSERT_TRUE(model_->ToggleSex().ok());
  // The sex byte flips between 0 and 1 as 1 - sex.
  EXPECT_EQ(Gilt(2).sex(), 1 - sex);
  EXPECT_TRUE(Gilt(2).flags() & kGiltSexChanged);

  // "200000-1" is refused with a message and no change. "12-34" is stored as -120034 and sets the
  // transponder-changed flag.
  EXPECT_FALSE(*model_->SetTransponder("200000-1"));
  EXPECT_EQ(prompts_.shown.back(), "Error in Transp: 200000-1");
  ASSERT_TRUE(*model_->SetTransponder("12-34"));
  EXPECT_EQ(Gilt(2).transponder(), -120034);
  EXPECT_TRUE(Gilt(2).flags() & kGiltTransponderChanged);
}

TEST_F(GiltCardModelTest, TagsLoadAssignOrAreRefusedAndEmptyTagsMatchNothing) {
  // Gilt 0 has no tag (0) and gilt 1 holds tag 555.
  Change(0, [](GiltRecord& g) { g.set_transponder(0); });
  Change(1, [](GiltRecord& g) { g.set_transponder(555); });
  using Outcome = GiltCardModel::TagOutcome;
  // Reading 0 matches no gilt, even though gilt 0 holds 0.
  EXPECT_EQ(*model_->TagRead(0, "", true), Outcome::kNoTag);  // never the gilts without a tag
  EXPECT_EQ(*model_->TagRead(555, "", true), Outcome::kLoaded);  // no gilt shown yet
  EXPECT_EQ(model_->index(), 1);
  EXPECT_EQ(*model_->TagRead(555, "", false), Outcome::kCurrent);
  ASSERT_TRUE(model_->Load(0).ok());
  // With gilt 0 shown, a tag owned by gilt 1 is reported and never moved, even with assign on. An
  // unowned tag 777 is given to gilt 0.
  EXPECT_EQ(*model_->TagRead(555, "", true), Outcome::kOwnedByOther);
  EXPECT_EQ(prompts_.shown.back(), "IsoReader: Transponder 555 found at " + Gilt(1).dyr_id());
  EXPECT_EQ(Gilt(0).transponder(), 0);  // never moved
  EXPECT_EQ(*model_->TagRead(777, "", true), Outcome::kAssigned);
  EXPECT_EQ(Gilt(0).transponder(), 777);
  EXPECT_TRUE(Gilt(0).flags() & kGiltTransponderChanged);
  EXPECT_EQ(*model_->TagRead(888, "", false), Outcome::kUnknown);
  EXPECT_EQ(prompts_.shown.back(), "IsoReader: Transponder 888 not found");
  // Two pauses: one before the owned-by-other message and one before the not-found message.
  // Loading, current and assigned outcomes show nothing.
  EXPECT_EQ(pauses_, 2);
  EXPECT_EQ(*model_->TagRead(555, "", false), Outcome::kLoaded);
  EXPECT_EQ(model_->index(), 1);
}

// Rows read from the file can never be deleted. Only the last row appended on the handheld can.
TEST_F(GiltCardModelTest, NewEventsAreAddedOnTheEmptyRowAndOnlyTheLastHandheldOneIsDeleted) {
  ASSERT_TRUE(model_->Load(0).ok());
  model_->set_view(GiltView::kSupplementary);
  const int desktop_rows = static_cast<int>(model_->rows(GiltView::kSupplementary).size());
  ASSERT_TRUE(model_->has_new_row());
  for (int k = 0; k < desktop_rows; ++k) EXPECT_FALSE(model_->CanDelete(k));
  // Typing a day on the empty row appends an event and returns kRebuild, which moves the empty row
  // to desktop_rows + 1.
  EXPECT_EQ(*model_->EditCell(desktop_rows, gilt_card_columns::kDay, "-1"), GiltCardModel::EditResult::kRebuild);
  EXPECT_EQ(*model_->EditCell(desktop_rows + 1, gilt_card_columns::kDay, "-2"), GiltCardModel::EditResult::kRebuild);
  ASSERT_EQ(static_cast<int>(model_->rows(GiltView::kSupplementary).size()), desktop_rows + 2);
  // The code "31xxxxx" is cut to six characters. The day "99" is refused on an existing row.
  EXPECT_EQ(*model_->EditCell(desktop_rows, gilt_card_columns::kCode, "31xxxxx"), GiltCardModel::EditResult::kStored);
  EXPECT_EQ(model_->CellText(desktop_rows, gilt_card_columns::kCode), "31xxxx");
  EXPECT_EQ(*model_->EditCell(desktop_rows, gilt_card_columns::kDay, "99"), GiltCardModel::EditResult::kRefused);
  EXPECT_FALSE(model_->CanDelete(desktop_rows));
  EXPECT_TRUE(model_->CanDelete(desktop_rows + 1));
  const DataFileHeader before = files().header(DataFileId::kPHaen);
  // Deleting the last appended row lowers PHaen's added_count by one and removes it from the list.
  ASSERT_TRUE(model_->DeleteRow(desktop_rows + 1).ok());
  EXPECT_EQ(files().header(DataFileId::kPHaen).added_count, before.added_count - 1);
  EXPECT_EQ(static_cast<int>(model_->rows(GiltView::kSupplementary).size()), desktop_rows + 1);

  // A slaughtered gilt gets no empty row for new events.
  Change(0, [](GiltRecord& g) { g.set_status(kGiltSlaughtered); });
  ASSERT_TRUE(model_->Load(0).ok());
  EXPECT_FALSE(model_->has_new_row());
}

TEST_F(GiltCardModelTest, AJournalNumberStartsACourseAndDeletingTheTreatmentTakesItAway) {
  // Journal 1001 prescribes the steps 0;3;7: the treatment is the first
  // step, the second becomes a course record due three days later.
  const int gilt = 1;  // the sample courses belong to every fifth gilt
  ASSERT_TRUE(model_->Load(gilt).ok());
  model_->set_view(GiltView::kMedicine);
  const int row = static_cast<int>(model_->rows(GiltView::kMedicine).size());
  // Course records are counted by PBehand's added_count: one more after the journal edit, back to
  // the start after the delete.
  const int64_t courses_before = files().header(DataFileId::kPBehand).added_count;
  ASSERT_EQ(*model_->EditCell(row, gilt_card_columns::kDay, "-0"), GiltCardModel::EditResult::kRebuild);
  TreatmentChanged = 0;
  // The journal number sets TreatmentChanged, which is cleared just before so the check sees only
  // this edit.
  ASSERT_EQ(*model_->EditCell(row, gilt_card_columns::kJournal, "1001"), GiltCardModel::EditResult::kRebuild);
  EXPECT_TRUE(TreatmentChanged);
  EXPECT_EQ(files().header(DataFileId::kPBehand).added_count, courses_before + 1);
  // Once the treatment belongs to a course, its journal cell is read-only and choosing another
  // journal is refused.
  EXPECT_TRUE(model_->CellReadOnly(row, gilt_card_columns::kJournal));  // now in a course
  EXPECT_EQ(*model_->ChooseJournal(row, 1002), GiltCardModel::EditResult::kRefused);
  ASSERT_TRUE(model_->CanDelete(row));
  ASSERT_TRUE(model_->DeleteRow(row).ok());
  EXPECT_EQ(files().header(DataFileId::kPBehand).added_count, courses_before);
}

}  // namespace
}  // namespace veltrano::trugo
