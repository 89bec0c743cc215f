/*
 * Exercises the rule engine with day numbers around a known Sunday. Builders make a rule open on
 * all weekdays with no reader mode, a sow with a status, status day and parity, and a work item
 * whose stored rule is the index plus one. Table-driven cases trace the reference offset, the
 * window and litter checks, 16-bit status days, done-ness per repeat mode, work-item matching and
 * the weekday check. Two scenario tests run SowCardDueEntries over a nine-rule list and over a
 * next-date rule.
 */
#include "handheld/registers/worklist/work_rule_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace veltrano::trugo {
namespace {

using ::testing::ElementsAre;

// 15000 % 7 == 6: a Sunday.
constexpr int kSunday = 15000;
// Three days after the Sunday, so WeekdayIndex gives 2.
constexpr int kWednesday = 15003;

// Defaults are not tracked, no weekday, all litters and the sign-off action; 0x7F marks all seven
// weekdays.
WorkListRule Rule(uint16_t from, uint16_t to, uint8_t repeat = kRepeatNotTracked, uint8_t at_weekday = 0,
                  int8_t litter = kLitterAll, int8_t action = kActionSignOff) {
  WorkListRule r;
  r.SetWorkName("Rule");
  r.SetDaysFrom(from);
  r.SetDaysTo(to);
  r.SetModes(repeat, kReaderModeNone);
  r.SetAtWeekday(at_weekday);
  r.SetLitterFilter(litter);
  r.SetWorkAction(action);
  r.SetWeekdays(0x7F);
  return r;
}

SowRecord Sow(int16_t status, int status_day, int8_t parity = 2) {
  SowRecord s;
  s.set_status(status);
  s.set_status_day(static_cast<int16_t>(status_day));
  s.set_parity(parity);
  return s;
}

EventRecord WorkItem(int list, int rule_index, int day, int8_t flags = 0) {
  EventRecord e;
  e.set_kind_flags(static_cast<int8_t>(kEventWorkItem | flags));
  e.set_rule_list(static_cast<int8_t>(list));
  // Stored 1-based, matching what IsWorkItemOf expects.
  e.set_rule(static_cast<int16_t>(rule_index + 1));
  e.set_day(static_cast<int16_t>(day));
  return e;
}

TEST(WorkRuleEngineTest, WeekdayIndexStartsOnMonday) {
  EXPECT_EQ(WeekdayIndex(1), 1);  // 1 January 1980, a Tuesday
  EXPECT_EQ(WeekdayIndex(kSunday), 6);
  // The day after a Sunday wraps to index 0.
  EXPECT_EQ(WeekdayIndex(kSunday + 1), 0);
}

TEST(WorkRuleEngineTest, ReferenceDayMovesToTheRulesWeekdayAndByTheWeekShift) {
  struct Case {
    int today, at_weekday, shift, offset;
  } cases[] = {
      {kSunday, 0, 0, 0},   {kSunday, 0, -1, -7},    {kSunday, 0, 1, 7},
      {kSunday, 1, 0, -6},  // Monday of the Monday-based week that ends today
      {kSunday, 7, 0, 0},   {kWednesday, 1, 0, -2}, {kWednesday, 5, 1, 9},
  };
  for (const Case& c : cases) {
    // Only the weekday argument matters here. Sunday with AtWeekday 1 gives 0 - 6 = -6; Wednesday
    // with 5 and shift +1 gives 4 - 2 + 7 = 9.
    EXPECT_EQ(ReferenceOffset(Rule(0, 0, 0, static_cast<uint8_t>(c.at_weekday)), c.today, c.shift), c.offset)
        << c.today << " " << c.at_weekday << " " << c.shift;
  }
}

TEST(WorkRuleEngineTest, ARuleListsSowsOfItsStatusWithinTheWindowAndLitterFilter) {
  const WorkListRule rule = Rule(10, 20);
  struct Case {
    int status, days_in_status, parity, offset;
    int8_t litter;
    bool listed;
  } cases[] = {
      {2, 10, 2, 0, kLitterAll, true},    {2, 20, 2, 0, kLitterAll, true},   {2, 9, 2, 0, kLitterAll, false},
      {2, 21, 2, 0, kLitterAll, false},   {3, 15, 2, 0, kLitterAll, false},  {2, 15, 2, 0, kLitterNone, false},
      {2, 15, 1, 0, kLitterFirst, true},  {2, 15, 3, 0, kLitterEven, false}, {2, 3, 2, 7, kLitterAll, true},
      {2, 15, 2, -7, kLitterAll, false},  // last week she was 8 days in status
  };
  for (const Case& c : cases) {
    WorkListRule r = rule;
    r.SetLitterFilter(c.litter);
    // The status day is set back by days_in_status, so today's count equals it. In the case with 3
    // days and offset 7 the count is 10, the window's first day.
    const SowRecord sow = Sow(static_cast<int16_t>(c.status), kSunday - c.days_in_status, static_cast<int8_t>(c.parity));
    EXPECT_EQ(RuleListsSow(r, 2, sow, kSunday, c.offset), c.listed) << c.days_in_status << " " << int{c.litter};
  }
}

TEST(WorkRuleEngineTest, StatusDaysAreCountedInSixteenBits) {
  // A status day far in the future wraps to a large positive count.
  EXPECT_EQ(DaysInStatus(30000, -30000), static_cast<int16_t>(60000));
  const SowRecord sow = Sow(2, kSunday + 5);
  // A status day five days ahead gives -5, which no window with unsigned bounds holds, even
  // 0..65535.
  EXPECT_FALSE(RuleListsSow(Rule(0, 65535), 2, sow, kSunday, 0));  // -5 is below DaysFrom 0
}

TEST(WorkRuleEngineTest, DoneRulesPerRepeatMode) {
  // Twenty days back, so the once-per-cycle window 10..20, widened by a week, takes item counts 3
  // through 27.
  const int status_day = kSunday - 20;
  struct Case {
    uint8_t repeat;
    int item_day, offset;
    bool done;
  } cases[] = {
      {kRepeatOncePerCycle, status_day + 3, 0, true},    // 7 days before the window 10..20
      {kRepeatOncePerCycle, status_day + 2, 0, false},   // 8 days before
      {kRepeatOncePerCycle, status_day + 27, 0, true},   // 7 days after
      {kRepeatOncePerCycle, status_day + 28, 0, false},  // 8 days after
      {kRepeatOncePerCycle, status_day + 2, 7, true},    // shifted a week on, like the reference day
      {kRepeatDaily, kSunday, 0, true},
      {kRepeatDaily, kSunday - 1, 0, false},
      {kRepeatDaily, kSunday, 7, true},  // the week shift plays no part
      {kRepeatNotTracked, kSunday, 0, false},
  };
  for (const Case& c : cases) {
    // For once-per-cycle, b = item_day + offset - status_day, so the +2 item with offset 7 gives 9
    // and counts as done. Daily mode compares only the item day with today.
    EXPECT_EQ(WorkItemMarksDone(Rule(10, 20, c.repeat), WorkItem(2, 0, c.item_day), status_day, kSunday, c.offset),
              c.done)
        << int{c.repeat} << " " << c.item_day - status_day << " " << c.offset;
  }
}

TEST(WorkRuleEngineTest, OnlyLiveWorkItemsOfTheSameListAndRuleCount) {
  EXPECT_TRUE(IsWorkItemOf(WorkItem(2, 3, kSunday), 2, 3));
  // A record flagged deleted no longer counts, while one flagged changed still does.
  EXPECT_FALSE(IsWorkItemOf(WorkItem(2, 3, kSunday, kEventDeleted), 2, 3));
  EXPECT_TRUE(IsWorkItemOf(WorkItem(2, 3, kSunday, kEventChanged), 2, 3));
  EXPECT_FALSE(IsWorkItemOf(WorkItem(3, 3, kSunday), 2, 3));
  EXPECT_FALSE(IsWorkItemOf(WorkItem(2, 2, kSunday), 2, 3));
  EventRecord mating = WorkItem(2, 3, kSunday);
  // Replacing the kind flags with a mating makes the record no work item.
  mating.set_kind_flags(kEventMating);
  EXPECT_FALSE(IsWorkItemOf(mating, 2, 3));
}

TEST(WorkRuleEngineTest, WeekdaysMustLeaveNoGapLongerThanTheWindow) {
  constexpr uint8_t kMonday = 0x01, kThursday = 0x08, kSundayBit = 0x40;
  struct Case {
    uint8_t weekdays;
    uint16_t from, to;
    WeekdayCheck check;
  } cases[] = {
      {kMonday | kThursday, 0, 3, WeekdayCheck::kOk},  // gaps of 2 and 3
      {kMonday, 0, 3, WeekdayCheck::kGaps},           // a gap of 6
      {kMonday | kThursday, 0, 2, WeekdayCheck::kGaps},
      {kSundayBit, 0, 10, WeekdayCheck::kOk},  // a week or more takes any choice
      {kSundayBit, 4, 10, WeekdayCheck::kOk},
      {kSundayBit, 5, 10, WeekdayCheck::kGaps},
      {0x7F, 5, 5, WeekdayCheck::kOk},
      {0x7E, 5, 5, WeekdayCheck::kGaps},
      {0, 0, 30, WeekdayCheck::kNoWeekday},
      {0x80, 0, 30, WeekdayCheck::kNoWeekday},  // bit 7 is no weekday
  };
  // Examples: Monday alone with 0..3 leaves six unchosen days, more than the span of 3. Sunday
  // alone passes with 4..10 (span 6) but fails with 5..10, since 6 > 5. 0x7E at 5..5 leaves Monday
  // unchosen, a run of 1 above span 0.
  for (const Case& c : cases) {
    EXPECT_EQ(CheckWeekdays(c.weekdays, c.from, c.to), c.check) << int{c.weekdays} << " " << c.from << "-" << c.to;
  }
}

TEST(WorkRuleEngineTest, SowCardDueEntriesFollowEachRulesKind) {
  WorkListRuleSet rules;
  // Thirty days in status, so window 25..35 is open, window 10..20 is past (overdue) and window
  // 40..50 is not yet reached.
  const int status_day = kSunday - 30;
  auto add = [&](WorkListRule r) {
    ASSERT_TRUE(rules.AddRule(2));
    // The slot AddRule just opened is count - 1; it is overwritten with the built rule.
    rules.rule(2, rules.count(2) - 1) = r;
  };
  WorkListRule next = Rule(0, 0);
  next.SetNextDay(kSunday + 3);
  add(next);                                     // 0: due on its next date
  add(Rule(25, 35));                             // 1: not tracked, in window, no item: due today
  add(Rule(10, 20, kRepeatOncePerCycle));        // 2: overdue: due on status day + 20
  add(Rule(25, 35, kRepeatOncePerCycle));        // 3: done by the item below
  add(Rule(0, 100, kRepeatDaily));               // 4: done today
  add(Rule(0, 100, kRepeatDaily, 0, kLitterFirst));  // 5: litter does not match
  add(Rule(0, 100, kRepeatDaily, 0, kLitterAll, kActionNone));  // 6: no action
  add(Rule(40, 50, kRepeatOncePerCycle));        // 7: not yet in its window
  add(Rule(0, 100));                             // 8: not tracked, but an item exists
  // Rule 3's item at +20 lies in its widened 18..42 and marks it done. Rule 4's item dated today
  // ends its daily work, and any item stops not-tracked rule 8. Rule 2's item predates the status
  // day, is filtered out and leaves rule 2 due.
  const std::vector<EventRecord> events = {
      WorkItem(2, 3, status_day + 20), WorkItem(2, 4, kSunday), WorkItem(2, 8, status_day + 1),
      WorkItem(2, 2, status_day - 1),  // before her status day: does not count
  };
  const std::vector<WorkDueEntry> due = SowCardDueEntries(rules, Sow(2, status_day), events, kSunday);
  // In key order: rule 2 ten days ago, rule 1 today, the marker (999) after it, then rule 0 on its
  // next date three days on. Rules 3 to 8 are absent.
  EXPECT_THAT(due, ElementsAre(WorkDueEntry{(status_day + 20) * 1000 + 2, status_day + 20, 2},
                               WorkDueEntry{kSunday * 1000 + 1, kSunday, 1},
                               WorkDueEntry{kSunday * 1000 + 999, kSunday, -1},
                               WorkDueEntry{(kSunday + 3) * 1000 + 0, kSunday + 3, 0}));
}

TEST(WorkRuleEngineTest, NextDateIsDoneByAnItemOnThatDateAndRemovedSowsHaveNoList) {
  WorkListRuleSet rules;
  ASSERT_TRUE(rules.AddRule(4));
  rules.rule(4, 0) = Rule(0, 0);
  rules.rule(4, 0).SetNextDay(kSunday + 1);
  const std::vector<EventRecord> done = {WorkItem(4, 0, kSunday + 1)};
  // A matching item on the next date leaves only the marker; with no items the rule and the marker
  // appear. Status 5 yields nothing at all.
  EXPECT_EQ(SowCardDueEntries(rules, Sow(4, kSunday - 3), done, kSunday).size(), 1u);  // the marker only
  EXPECT_EQ(SowCardDueEntries(rules, Sow(4, kSunday - 3), {}, kSunday).size(), 2u);
  EXPECT_TRUE(SowCardDueEntries(rules, Sow(5, kSunday - 3), {}, kSunday).empty());
}

}  // namespace
}  // namespace veltrano::trugo
