/*
 * Tests the rule editor against a set holding one rule in list 2 ("Scan", farrowing, days
 * 110..115, all weekdays) and default-constructed settings. The tests cover the action entries per
 * list and window, the rule shown first, day-window commits, naming the free slot, full lists,
 * next dates, the weekday check, and the byte offsets that Save writes.
 */
#include "handheld/registers/worklist/work_list_rule_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/datastore/data_set_test_support.h"
#include "handheld/datastore/day_number.h"
#include "handheld/resources/texts/language.h"

namespace veltrano::trugo {
namespace {

using ::testing::ElementsAre;

// A fixed day number for tests that do not compare with typed dates.
constexpr int kToday = 15000;

std::vector<int> Actions(const std::vector<RuleActionEntry>& entries) {
  std::vector<int> actions;
  for (const RuleActionEntry& e : entries) actions.push_back(e.action);
  return actions;
}

class RuleEditorTest : public ::testing::Test {
 protected:
  RuleEditorTest() {
    // English texts make the expected strings such as "Create" and "Create: Farrowed" match.
    LanguageIndex = 1;  // English texts
    // The count is raised to 1 first so slot 0 counts as a rule, not the free slot.
    rules_.AddRule(2);
    WorkListRule& r = rules_.rule(2, 0);
    r.SetWorkName("Scan");
    r.SetLitterFilter(kLitterAll);
    r.SetWorkAction(kActionFarrowing);
    r.SetDaysFrom(110);
    r.SetDaysTo(115);
    r.SetWeekdays(0x7F);
  }
  WorkListRuleSet rules_;
  HandheldSettings settings_;  // windows: mating -> farrowing 107..123
};

TEST_F(RuleEditorTest, ActionEntriesFollowTheListAndTheTransitionWindows) {
  const auto& w = settings_.TransitionWindows;
  // For list 1, days 0..5 are expected to offer mating (3) ahead of removal and the two fixed
  // create actions.
  EXPECT_THAT(Actions(BuildActionEntries(1, 0, 5, w, false)), ElementsAre(0, 1, 2, 3, 6, 7, 8));
  EXPECT_THAT(Actions(BuildActionEntries(2, 110, 115, w, false)), ElementsAre(0, 1, 2, 4, 6, 7, 8));
  EXPECT_THAT(Actions(BuildActionEntries(2, 5, 20, w, false)), ElementsAre(0, 1, 2, 3, 6, 7, 8));
  // The 20..30 window offers weaning and 40..50 does not; list 3 never has a removal entry.
  EXPECT_THAT(Actions(BuildActionEntries(3, 20, 30, w, false)), ElementsAre(0, 1, 2, 5, 7, 8));  // no removal
  EXPECT_THAT(Actions(BuildActionEntries(3, 40, 50, w, false)), ElementsAre(0, 1, 2, 7, 8));
  // The order follows the list's create entries: weaning before mating.
  EXPECT_THAT(Actions(BuildActionEntries(4, 5, 10, w, false)), ElementsAre(0, 1, 2, 5, 3, 6, 7, 8));
  // The free slot skips every window check, so only removal joins the fixed entries.
  EXPECT_THAT(Actions(BuildActionEntries(4, 0, 0, w, true)), ElementsAre(0, 1, 2, 6, 7, 8));
  // Index 3 is the first entry after nothing, sign off and edit.
  EXPECT_EQ(BuildActionEntries(2, 110, 115, w, false)[3].text, "Create: Farrowed");
}

TEST_F(RuleEditorTest, OpensOnListTwoRuleZeroAndShowsItsFields) {
  WorkListRuleEditor editor(rules_, settings_, kToday);
  const RuleView view = editor.Show();
  EXPECT_EQ(editor.list(), 2);
  EXPECT_FALSE(view.free_slot);
  EXPECT_EQ(view.name, "Scan");
  EXPECT_EQ(view.days_from, "110");
  EXPECT_EQ(view.actions[static_cast<size_t>(view.action_index)].action, kActionFarrowing);
}

TEST_F(RuleEditorTest, AWindowThatNoLongerFitsSelectsSignOffAndStoresIt) {
  WorkListRuleEditor editor(rules_, settings_, kToday);
  // Since 3 < 115, TakeWindow leaves the pair alone, and the farrowing entry drops out.
  editor.CommitFrom("3");  // 3..115 no longer lies in 107..123
  RuleView view = editor.Show();
  EXPECT_EQ(view.actions[static_cast<size_t>(view.action_index)].action, kActionSignOff);
  // The fields are litter 1, at weekday 0, the shown action index, repeat 0, reader 0 and all
  // weekdays.
  RuleChoices choices{1, 0, view.action_index, 0, 0, 0x7F};
  EXPECT_EQ(editor.CheckAndStore(choices, view.actions), WeekdayCheck::kOk);
  EXPECT_EQ(rules_.rule(2, 0).WorkAction(), kActionSignOff);
}

TEST_F(RuleEditorTest, FromBeyondToPullsToAlongWithOnceAndAllWeekdays) {
  rules_.rule(2, 0).SetDaysTo(115);
  rules_.rule(2, 0).SetWeekdays(0x01);
  WorkListRuleEditor editor(rules_, settings_, kToday);
  // To 5 lies below From 110, so From is pulled down.
  editor.CommitTo("5");
  EXPECT_EQ(rules_.rule(2, 0).DaysFrom(), 5);  // From follows To down
  editor.CommitTo("8");
  // From 10 now exceeds To 8, so To is pulled up, repeat becomes once per cycle, and the weekdays
  // return to 0x7F from 0x01.
  editor.CommitFrom("10");
  const WorkListRule& r = rules_.rule(2, 0);
  EXPECT_EQ(r.DaysTo(), 10);
  EXPECT_EQ(r.RepeatMode(), kRepeatOncePerCycle);
  EXPECT_EQ(r.Weekdays(), 0x7F);
  EXPECT_EQ(editor.Show().repeat, 1);
}

TEST_F(RuleEditorTest, TheFreeSlotBecomesARuleOnlyUnderAnotherName) {
  WorkListRuleEditor editor(rules_, settings_, kToday);
  // With a count of 1, index 1 is the free slot and also LastIndex.
  EXPECT_TRUE(editor.Step(1));
  EXPECT_FALSE(editor.Step(1));  // never past the free slot
  RuleView view = editor.Show();
  EXPECT_TRUE(view.free_slot);
  EXPECT_EQ(view.name, "Create");
  // Empty choices with no weekday still pass, because the free slot is skipped.
  EXPECT_EQ(editor.CheckAndStore({}, view.actions), WeekdayCheck::kOk);  // not checked
  // The placeholder name adds no rule.
  editor.CommitName("Create", "Create");
  EXPECT_EQ(rules_.count(2), 1);
  editor.CommitName("Vaccinate the whole herd", "Create");
  EXPECT_EQ(rules_.count(2), 2);
  EXPECT_EQ(rules_.rule(2, 1).WorkName(), "Vaccinate the whole ");
  // One step back despite the delta of -5.
  EXPECT_TRUE(editor.Step(-5));
  EXPECT_EQ(editor.index(), 0);
}

TEST_F(RuleEditorTest, AFullListHasNoFreeSlot) {
  // Twenty rules make list 3 full.
  for (int i = 0; i < kMaxRulesPerList; ++i) rules_.AddRule(3);
  WorkListRuleEditor editor(rules_, settings_, kToday);
  editor.SelectRule(3, 25);
  EXPECT_EQ(editor.index(), 19);
  EXPECT_FALSE(editor.free_slot());
  EXPECT_FALSE(editor.Step(1));
}

TEST_F(RuleEditorTest, NextDatesBeforeTodayAreCleared) {
  const int today = TodayDayNumber();  // typed dates count from the clock
  rules_.rule(2, 0).SetNextDay(static_cast<int16_t>(today - 1));
  WorkListRuleEditor editor(rules_, settings_, today);
  // Show wrote 0 into the rule itself, as the next check shows.
  EXPECT_EQ(editor.Show().next_day, "");
  EXPECT_EQ(rules_.rule(2, 0).NextDay(), 0);
  editor.CommitNextDay("-1");  // yesterday: no next date
  EXPECT_EQ(rules_.rule(2, 0).NextDay(), 0);
  // A date three days ahead is not before today, so it is stored.
  editor.CommitNextDay(FormatDayNumber(today + 3).view());  // DDMMYY three days on
  EXPECT_EQ(rules_.rule(2, 0).NextDay(), today + 3);
}

TEST_F(RuleEditorTest, AFailedCheckStoresNothing) {
  rules_.rule(2, 0).SetDaysFrom(0);
  rules_.rule(2, 0).SetDaysTo(3);
  WorkListRuleEditor editor(rules_, settings_, kToday);
  const RuleView view = editor.Show();
  // A one-weekday mask for the 0..3 window fails with kGaps, and litter keeping kLitterAll shows
  // nothing was stored.
  EXPECT_EQ(editor.CheckAndStore({2, 3, 0, 2, 1, 0x01}, view.actions), WeekdayCheck::kGaps);
  EXPECT_EQ(rules_.rule(2, 0).LitterFilter(), kLitterAll);
  EXPECT_EQ(editor.CheckAndStore({2, 3, 0, 2, 1, 0x00}, view.actions), WeekdayCheck::kNoWeekday);
  // 0x09 is Monday and Thursday.
  EXPECT_EQ(editor.CheckAndStore({2, 3, 0, 2, 1, 0x09}, view.actions), WeekdayCheck::kOk);
  const WorkListRule& r = rules_.rule(2, 0);
  EXPECT_EQ(r.LitterFilter(), kLitterFirst);
  EXPECT_EQ(r.AtWeekday(), 3);
  // Action index 0 is the nothing entry.
  EXPECT_EQ(r.WorkAction(), kActionNone);
  EXPECT_EQ(r.RepeatMode(), kRepeatDaily);
  EXPECT_EQ(r.ReaderMode(), kReaderModeMultiReader);
  EXPECT_EQ(WeekdayCheckMessageRow(WeekdayCheck::kGaps), 0);
  EXPECT_EQ(WeekdayCheckMessageRow(WeekdayCheck::kNoWeekday), 1);
}

TEST_F(RuleEditorTest, SaveWritesCountsAndRulesAtTheirOffsets) {
  const auto root = testing::FreshFolder("RuleEditorSave");
  testing::WriteFile(root / "Herdwise.dat", testing::SettingsBytes());
  SettingsFile file;
  ASSERT_TRUE(file.Open(PosixFileSystem(), root / "Herdwise.dat", false).ok());
  WorkListRuleEditor editor(rules_, file.values(), kToday);
  ASSERT_TRUE(editor.Save(file).ok());
  file.Close();
  const testing::Bytes bytes = testing::ReadFile(root / "Herdwise.dat");
  // Counts start at byte 52 as int16, so list 2's count sits at 52 + 2 * 2.
  EXPECT_EQ(testing::Le16At(bytes, 52 + 4), 1);
  // Rules start at byte 62 with 640 bytes per list, so list 2 rule 0 begins at 1342 with its name
  // first.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[62 + 2 * 640])), "Scan");
  // Byte 22 of a rule is its WorkAction.
  EXPECT_EQ(bytes[62 + 2 * 640 + 22], kActionFarrowing);
}

}  // namespace
}  // namespace veltrano::trugo
