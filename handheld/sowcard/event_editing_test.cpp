/*
 * Tests EventEditing on a sow card opened by the CardTest fixture. Each test opens the card files
 * with given event rows, shows sow 0 and then builds the editing object. It then drives grid, page
 * or field-editor edits and checks three things: the answers, the model's lists, and the bytes in
 * the Haen file. The feeding applier only records its calls in fed_, so the tests can also check
 * what the feeding was told after each accepted change.
 */
#include "handheld/sowcard/event_editing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/resources/texts/text_table.h"
#include "handheld/sowcard/card_opening.h"
#include "handheld/sowcard/testing/card_test_fixture.h"
#include "handheld/sowcard/cycle_history.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;

// One recorded call of the feeding applier, without its refresh flag; the defaulted == lets
// EXPECT_EQ compare whole calls.
struct FeedCall {
  int kind;
  int day;
  int piglets;
  bool operator==(const FeedCall&) const = default;
};

class EventEditingTest : public CardTest {
 protected:
  // Every call builds a new EventEditing and drops the old one, so call it after Open and ShowSow.
  // Its applier always returns Ok, so no feeding failure reaches these tests.
  EventEditing& Editing() {
    editing_ = std::make_unique<EventEditing>(*model_, prompts_);
    editing_->set_feeding_applier([this](bool, int kind, int16_t day, int piglets) {
      fed_.push_back({kind, day, piglets});
      return Status::Ok();
    });
    return *editing_;
  }
  // A day number as the text FormatDayNumber gives, so a typed date stands for a known day.
  std::string DayText(int day) const { return std::string(FormatDayNumber(day).view()); }
  // The little-endian 32-bit value at byte 4 of the Haen file, read here as the count of events
  // added.
  int HaenAdded() const { return Le32At(Haen(), 4); }

  std::unique_ptr<EventEditing> editing_;
  std::vector<FeedCall> fed_;
};

// The sow was mated 130 days ago. A farrowing typed 106 days after mating is refused with text
// (3,10), one at 124 days with text (3,11), and one at 115 days is appended.
TEST_F(EventEditingTest, ANewFarrowingIsAppendedOnlyWithinItsWindowAndOnlyOnce) {
  const int mated = Today() - 130;
  Open({EventBytes(1, 2, mated)}, {});
  ShowSow(0);
  EventEditing& e = Editing();

  EditOutcome early = e.EndCycleEdit(-1, cycle_col::kFarrowed, DayText(mated + 106), false, true);
  EXPECT_EQ(early.answer, kEditRefused);
  EXPECT_EQ(prompts_.shown.back(), std::string(TableText(3, 10)) + DayText(mated + 106));
  EditOutcome late = e.EndCycleEdit(-1, cycle_col::kFarrowed, DayText(mated + 124), false, true);
  EXPECT_EQ(late.answer, kEditRefused);
  EXPECT_EQ(prompts_.shown.back(), std::string(TableText(3, 11)) + DayText(mated + 124));
  EXPECT_EQ(model_->lists().main.count(), 1);

  EditOutcome ok = e.EndCycleEdit(-1, cycle_col::kFarrowed, DayText(mated + 115), false, true);
  EXPECT_EQ(ok.answer, kEditAccepted);
  EXPECT_TRUE(ok.show_page);
  ASSERT_EQ(model_->lists().main.count(), 2);
  EXPECT_EQ(model_->lists().main.rows[1].day(), mated + 115);
  // The grid reports the same accepted edit again as its editor closes.
  EXPECT_EQ(e.EndCycleEdit(-1, cycle_col::kFarrowed, DayText(mated + 115), false, true).answer, kEditAccepted);
  EXPECT_EQ(model_->lists().main.count(), 2);
  // The repeat was answered as accepted but added no second event.
  EXPECT_EQ(HaenAdded(), 1);
  // An edit ended with Escape changes nothing either.
  EXPECT_EQ(e.EndCycleEdit(-1, cycle_col::kFarrowed, DayText(mated + 116), false, false).answer, kEditAccepted);
  EXPECT_EQ(HaenAdded(), 1);
}

// Today is 40 days after farrowing, past the weaning window. Enter on the empty weaning cell
// therefore makes the weaning on the window's limit, farrowing + 35, without a prompt, and opens
// the editor on it.
TEST_F(EventEditingTest, EnterOnTheEmptyWeaningCellUsesTheWindowsEndWhenTodayIsPastIt) {
  const int farrowed = Today() - 40;
  Open({EventBytes(1, 2, farrowed - 115), EventBytes(1, 3, farrowed, KindFields({{12, 11}}))}, {});
  ShowSow(0);
  EventEditing& e = Editing();
  Result<Activation> act = e.ActivatePageCell(kPageWeaning, 1, cycle_col::kWeaned, -1, true, "");
  ASSERT_TRUE(act.ok());
  EXPECT_EQ(act->what, Activation::kEditor);
  ASSERT_EQ(model_->lists().main.count(), 3);
  EXPECT_EQ(model_->lists().main.rows[2].day(), farrowed + 35);
  EXPECT_EQ(e.editor().kind, kEventWeaning);
  EXPECT_TRUE(e.editor().own_record);
  EXPECT_TRUE(prompts_.shown.empty());
  // The new weaning moved the feeding on.
  ASSERT_FALSE(fed_.empty());
}

TEST_F(EventEditingTest, TypedValuesOutsideTheirFieldOrLimitAreRefused) {
  const int farrowed = Today() - 10;
  Open({EventBytes(1, 2, farrowed - 115), EventBytes(1, 3, farrowed, KindFields({{12, 11}, {16, 2}}))}, {});
  ShowSow(0);
  EventEditing& e = Editing();
  struct Case {
    int column;
    const char* text;
    int answer;
  } cases[] = {
      {cycle_col::kBornAlive, "16", kEditRefused},     // above MaxLitterCount 15
      {cycle_col::kBornAlive, "15", kEditAccepted},
      {cycle_col::kStillborn, "70000", kEditRefused},  // would wrap in 16 bits
      {cycle_col::kDeadFemales, "3", kEditRefused},    // more than the stillborn
      {cycle_col::kDeadFemales, "2", kEditAccepted},
      {cycle_col::kFostered, "16", kEditRefused},
      {cycle_col::kSat, "AB", kEditAccepted},
      {cycle_col::kBoar1, "X", kEditRefused},          // a farrowing has no boars
  };
  // The cases run in order on the same farrowing. The refused 70000 leaves the stored stillborn
  // count of 2, so dead females 3 is refused and 2 is taken.
  for (const Case& c : cases) {
    EXPECT_EQ(e.EndCycleEdit(1, c.column, c.text, false, true).answer, c.answer) << c.column << " " << c.text;
  }
  const EventRecord& f = model_->lists().main.rows[1];
  EXPECT_EQ(f.born_alive(), 15);
  EXPECT_EQ(f.dead_females(), 2);
  EXPECT_EQ(f.sat(), "AB");
  // Stored, with the changed flag, in the file.
  EXPECT_EQ(Le16At(Haen(), 12 + 44 + 12), 15);
  // The feeding follows the changed farrowing: kind 3, its day, and 15 born alive with no
  // fostered.
  EXPECT_EQ(fed_.back(), (FeedCall{3, farrowed, 15}));

  EditorFieldSpec tenths{EditorField::kLitterWeight, 26, EditorType::kTenths, 5};
  // A comma works as the decimal mark and the second decimal is dropped, so "2,57" becomes 25
  // tenths; the next three texts each lie past their type's range.
  EXPECT_EQ(TakeBackNumber(tenths.type, "2,57"), 25);
  EXPECT_EQ(TakeBackNumber(tenths.type, "3276.8"), std::nullopt);
  EXPECT_EQ(TakeBackNumber(EditorType::kInt32, "3000000000"), std::nullopt);
  EXPECT_EQ(TakeBackNumber(EditorType::kDayOfMonth, "256"), std::nullopt);
}

TEST_F(EventEditingTest, AFailedWriteRefusesTheEditAndLeavesTheRowAsStored) {
  Open({}, {EventBytes(1, 2, Today() - 20)});
  ShowSow(0);
  EventEditing& e = Editing();
  // From here the fixture's writes fail.
  fail_writes_ = true;
  EditOutcome out = e.EndCycleEdit(0, cycle_col::kBoar1, "B7", false, true);
  EXPECT_EQ(out.answer, kEditRefused);
  EXPECT_FALSE(out.status.ok());
  // The refused edit left the row as stored.
  EXPECT_EQ(model_->lists().main.rows[0].boar(1), "");
  // Nothing new is made while the file cannot be written.
  EXPECT_FALSE(e.EndCycleEdit(-1, cycle_col::kMated, DayText(Today()), false, true).status.ok());
  EXPECT_EQ(model_->lists().main.count(), 1);
  fail_writes_ = false;
  // The earlier failed edit was never accepted, so the same edit now counts as new rather than as
  // a repeat.
  EXPECT_EQ(e.EndCycleEdit(0, cycle_col::kBoar1, "B7", false, true).answer, kEditAccepted);
  EXPECT_EQ(set_->remembered_texts().LastBoar1, "B7");
}

TEST_F(EventEditingTest, APartialWeaningKeepsTheSowNursingForTheFeeding) {
  const int farrowed = Today() - 20;
  Open({EventBytes(1, 2, farrowed - 115), EventBytes(1, 3, farrowed, KindFields({{12, 12}, {18, 1}})),
        EventBytes(1, 4, farrowed + 14, KindFields({{12, 5}}))},
       {});
  ShowSow(0);
  EventEditing& e = Editing();
  // Marked partial, the weaning leaves her nursing. The feeding gets kind 3 on the farrowing day
  // with 12 + 1 - 5 = 8 piglets not yet weaned.
  EXPECT_EQ(e.EndCycleEdit(2, cycle_col::kPartial, "", true, true).answer, kEditAccepted);
  EXPECT_EQ(fed_.back(), (FeedCall{3, farrowed, 8}));
  // Unmarked, it is a full weaning: kind 4 on its own day with no piglets.
  EXPECT_EQ(e.EndCycleEdit(2, cycle_col::kPartial, "", false, true).answer, kEditAccepted);
  EXPECT_EQ(fed_.back(), (FeedCall{4, farrowed + 14, 0}));
}

TEST_F(EventEditingTest, TheFieldEditorWritesOnOkAndChecksItsDates) {
  const int farrowed = Today() - 10;
  Open({EventBytes(1, 2, farrowed - 115)}, {EventBytes(1, 3, farrowed, KindFields({{12, 11}}))});
  ShowSow(0);
  EventEditing& e = Editing();
  // Open mode 1 puts the editor on the stored farrowing, as its own record.
  ASSERT_TRUE(e.RegisterAtOnce(1).ok());
  ASSERT_EQ(e.editor().kind, kEventFarrowing);
  EXPECT_TRUE(e.editor().own_record);
  const std::vector<EditorRow> rows = e.EditorRows(EditorContext{});
  EXPECT_EQ(rows[2].value, "11");
  EXPECT_EQ(rows[5].height, 0);  // "Døde sog." without gilt files

  // 16 is above the litter limit and refused, as in the grid.
  EXPECT_EQ(e.EndEditorEdit(2, "16", false, true).answer, kEditRefused);
  EXPECT_EQ(e.EndEditorEdit(2, "13", false, true).answer, kEditAccepted);
  // "12,34" is taken as 123 tenths, the value found in the file after OK.
  EXPECT_EQ(e.EndEditorEdit(9, "12,34", false, true).answer, kEditAccepted);
  EXPECT_EQ(e.EndEditorEdit(1, DayText(farrowed - 3), false, true).answer, kEditAccepted);
  // A farrowing 100 days after mating lies outside its window and is refused.
  EXPECT_EQ(e.EndEditorEdit(1, DayText(farrowed - 115 + 100), false, true).answer, kEditRefused);
  // Nothing is in the file before OK.
  EXPECT_EQ(Le16At(Haen(), 12 + 44 + 12), 11);
  ASSERT_TRUE(e.CloseEditorWithOk().ok());
  EXPECT_FALSE(e.editor_open());
  const Bytes haen = Haen();
  EXPECT_EQ(Le16At(haen, 12 + 44 + 12), 13);
  EXPECT_EQ(Le16At(haen, 12 + 44 + 30), 123);
  EXPECT_EQ(Le16At(haen, 12 + 44 + 4), farrowed - 3);
}

TEST_F(EventEditingTest, RegisterAtOnceMakesTheOpeningKindOrNothingWhenItMayNotFollow) {
  Open({}, {});
  ShowSow(0);
  EventEditing& e = Editing();
  // An entered sow cannot farrow: said, and nothing made.
  ASSERT_TRUE(e.RegisterAtOnce(kEventFarrowing).ok());
  EXPECT_FALSE(e.editor_open());
  EXPECT_EQ(prompts_.shown.back(), TableText(3, 9));
  ASSERT_TRUE(e.RegisterAtOnce(kEventMating).ok());
  EXPECT_EQ(e.editor().kind, kEventMating);
  EXPECT_EQ(model_->lists().main.rows[0].day(), Today());
  // Discarding closes the editor without writing.
  ASSERT_TRUE(e.DiscardEditor().ok());
  // A medicine goes to its own list, not the main rows.
  ASSERT_TRUE(e.RegisterAtOnce(kEventMedicine).ok());
  EXPECT_EQ(e.editor().kind, kEventMedicine);
  EXPECT_EQ(model_->lists().medicine.count(), 1);
}

TEST_F(EventEditingTest, SupplementaryChangesAskForThePigletsOnlyWithTheLossCodesInUse) {
  const int farrowed = Today() - 10;
  for (bool in_use : {true, false}) {
    // The piglet-loss code range 11..12 (int16 at 7 and 9), or none.
    settings_[7] = in_use ? 11 : 0;
    settings_[8] = 0;
    settings_[9] = in_use ? 12 : 0;
    settings_[10] = 0;
    // Each pass reopens the card and builds a new EventEditing, so the changed settings take
    // effect.
    Open({EventBytes(1, 2, farrowed - 115), EventBytes(1, 3, farrowed, KindFields({{12, 11}}))}, {});
    ShowSow(0);
    EventEditing& e = Editing();
    ASSERT_EQ(e.ChangesPiglets(kEventSupplementary), in_use);
    EXPECT_FALSE(e.ChangesPiglets(kEventMedicine));
    // A new entry by its date, its date, code and count, a code from the
    // list: each asks; the medicine page never does.
    const EditOutcome made = e.EndListEdit(kPageSupplementary, -1, 1, DayText(Today()), "", true);
    EXPECT_EQ(made.recompute, in_use);
    EXPECT_TRUE(made.show_page);
    // Column 1 is the date, so it gets a date text instead of "x"; columns 2 and 3 are the code
    // and the count.
    for (const auto& [column, text] : {std::pair<int, const char*>{1, "x"}, {2, "11"}, {3, "4"}}) {
      const std::string typed = column == 1 ? DayText(Today() - 1) : text;
      const EditOutcome out = e.EndListEdit(kPageSupplementary, 0, column, typed, "", true);
      EXPECT_EQ(out.answer, kEditAccepted) << column;
      EXPECT_EQ(out.recompute, in_use) << column;
    }
    EXPECT_EQ(e.StorePageChoice(kEventSupplementary, 0, "12", 0).recompute, in_use);
    EXPECT_FALSE(e.EndListEdit(kPageMedicine, -1, 1, DayText(Today()), "", true).recompute);
  }
}

TEST_F(EventEditingTest, AWorkItemTakesOnlyTheNameOfARuleOfItsList) {
  Open({}, {});
  ShowSow(0);
  EventEditing& e = Editing();
  // Rule numbers are the rule's index + 1, so "Foderkontrol" is rule 2.
  e.set_rule_names([](int) { return std::vector<std::string>{"Scanning", "Foderkontrol"}; });
  ASSERT_EQ(e.EndListEdit(kPageWork, -1, 1, DayText(Today()), "", true).answer, kEditAccepted);
  EXPECT_EQ(e.EndListEdit(kPageWork, 0, 2, "Foderkontrol", "", true).answer, kEditAccepted);
  EXPECT_EQ(model_->lists().work.rows[0].rule(), 2);
  // A name of no rule would have been rule 0: refused, the rule stays.
  EXPECT_EQ(e.EndListEdit(kPageWork, 0, 2, "Foderkontrolx", "", true).answer, kEditRefused);
  EXPECT_EQ(model_->lists().work.rows[0].rule(), 2);
  EXPECT_EQ(Le16At(Haen(), 12 + 12), 2);
  // An empty name is no rule.
  EXPECT_EQ(e.EndListEdit(kPageWork, 0, 2, "", "", true).answer, kEditAccepted);
  EXPECT_EQ(model_->lists().work.rows[0].rule(), 0);
}

}  // namespace
}  // namespace veltrano::trugo
