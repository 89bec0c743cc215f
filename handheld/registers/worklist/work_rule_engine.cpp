/*
 * Decides which work-list rules are due for a sow and on which day. Days are integer day numbers.
 * A rule's window is compared with the sow's days in status, measured on a reference day that can
 * be moved to the rule's weekday. Work items, whose stored rule numbers are 1-based, decide per
 * repeat mode whether the work is already done. SowCardDueEntries runs DueDay for each eligible
 * rule of her status list, adds a marker for today and sorts by key; CheckWeekdays serves the rule
 * editor alone.
 */
#include "handheld/registers/worklist/work_rule_engine.h"

#include <algorithm>

#include "handheld/datastore/animal_id.h"

namespace veltrano::trugo {

// Adding 7 before the second modulo keeps days before day 0 within 0..6, so day -1 gives 6.
int WeekdayIndex(int day) { return ((day % 7) + 7) % 7; }

int ReferenceOffset(const WorkListRule& rule, int today, int week_shift) {
  const int weekday = rule.AtWeekday();
  // Example: today a Wednesday (index 2) with AtWeekday 5 gives 4 - 2 = 2, and a week shift of +1
  // makes it 9. AtWeekday 0 keeps today.
  const int to_weekday = weekday > 0 ? weekday - 1 - WeekdayIndex(today) : 0;
  return to_weekday + 7 * week_shift;
}

// The difference is cut to 16 bits, so a very large gap wraps around instead of growing.
int16_t DaysInStatus(int reference_day, int status_day) { return static_cast<int16_t>(reference_day - status_day); }

bool InRuleWindow(const WorkListRule& rule, int16_t days) {
  // Both bounds are promoted to int together with days. A negative count therefore never falls in
  // a window, and DaysTo 65535 admits every non-negative count.
  return rule.DaysFrom() <= days && days <= rule.DaysTo();
}

bool RuleListsSow(const WorkListRule& rule, int list, const SowRecord& sow, int today, int reference_offset) {
  return sow.status() == list && InRuleWindow(rule, DaysInStatus(today + reference_offset, sow.status_day())) &&
         LitterMatches(rule.LitterFilter(), sow.parity());
}

bool IsWorkItemOf(const EventRecord& event, int list, int rule_index) {
  // Rule numbers are stored 1-based, so index 3 matches a stored rule 4.
  return event.LoadedKind() == kEventWorkItem && event.rule_list() == list && event.rule() == rule_index + 1;
}

bool WorkItemMarksDone(const WorkListRule& rule, const EventRecord& item, int status_day, int today,
                       int reference_offset) {
  switch (rule.RepeatMode()) {
    case kRepeatOncePerCycle: {
      const int16_t b = DaysInStatus(item.day() + reference_offset, status_day);
      // The window is widened by a week on each side, so window 10..20 accepts b from 3 through
      // 27. The item day is shifted by the same offset as the reference day.
      return rule.DaysFrom() - 7 <= b && b <= rule.DaysTo() + 7;
    }
    case kRepeatDaily:
      return item.day() == today;
    default:
      return false;
  }
}

WeekdayCheck CheckWeekdays(uint8_t weekdays, uint16_t days_from, uint16_t days_to) {
  // Bit 7 is ignored; only bits 0..6 are weekdays.
  if ((weekdays & 0x7F) == 0) return WeekdayCheck::kNoWeekday;
  const int16_t span = static_cast<int16_t>(days_to - days_from);
  if (span >= 6) return WeekdayCheck::kOk;
  int run = 0;
  // Walking two weeks lets a run of unchosen days that wraps from Sunday into Monday be counted
  // whole. A negative span (DaysTo below DaysFrom) already fails on the first day.
  for (int i = 0; i < 14; ++i) {
    run = (weekdays & (1 << (i % 7))) != 0 ? 0 : run + 1;
    if (run > span) return WeekdayCheck::kGaps;
  }
  return WeekdayCheck::kOk;
}

namespace {

// The day the rule is next due for her, or none (-1).
int DueDay(const WorkListRule& rule, int rule_index, const SowRecord& sow, std::span<const EventRecord> items,
           int today) {
  const int list = sow.status();
  auto any_item = [&](auto&& pred) {
    return std::any_of(items.begin(), items.end(),
                       [&](const EventRecord& e) { return IsWorkItemOf(e, list, rule_index) && pred(e); });
  };
  // A fixed next date overrides the window and the repeat mode. It is due on that date, even a
  // past one, until an item of the rule carries that day.
  if (rule.NextDay() != 0) {
    const int next = rule.NextDay();
    return any_item([&](const EventRecord& e) { return e.day() == next; }) ? -1 : next;
  }
  const int offset = ReferenceOffset(rule, today, 0);
  const int16_t a = DaysInStatus(today + offset, sow.status_day());
  switch (rule.RepeatMode()) {
    case kRepeatNotTracked:
      // Any item of this rule at all suppresses a rule that is not tracked.
      return InRuleWindow(rule, a) && !any_item([](const EventRecord&) { return true; }) ? today : -1;
    case kRepeatOncePerCycle: {
      // The card judges done-ness as of today itself.
      if (any_item([&](const EventRecord& e) { return WorkItemMarksDone(rule, e, sow.status_day(), today, 0); })) {
        return -1;
      }
      // Here being outside the window at or below DaysTo means not yet reached; past DaysTo means
      // overdue, and the rule is still due.
      if (!InRuleWindow(rule, a) && a <= rule.DaysTo()) return -1;
      const int status_offset = rule.AtWeekday() > 0 ? rule.AtWeekday() - 1 - WeekdayIndex(sow.status_day()) : 0;
      // The due day is the window's end, counted from her status day moved to the rule's weekday
      // in that day's week. Example: status day 30 days back with window 10..20 and no weekday
      // gives status day + 20, ten days ago.
      return sow.status_day() + status_offset + rule.DaysTo();
    }
    case kRepeatDaily:
      return any_item([&](const EventRecord& e) { return e.day() == today; }) ? -1 : today;
    default:
      return -1;
  }
}

}  // namespace

std::vector<WorkDueEntry> SowCardDueEntries(const WorkListRuleSet& rules, const SowRecord& sow,
                                            std::span<const EventRecord> events, int today) {
  std::vector<WorkDueEntry> entries;
  const int list = sow.status();
  // Statuses outside kStatusEntered..kStatusWeaned have no rule list and get no entries, not even
  // the today marker.
  if (list < kStatusEntered || list > kStatusWeaned) return entries;
  std::vector<EventRecord> items;
  for (const EventRecord& e : events) {
    // Only work items dated on or after her status day are kept, so items from an earlier cycle
    // never mark this one done.
    if (e.LoadedKind() == kEventWorkItem && e.day() >= sow.status_day()) items.push_back(e);
  }
  for (int r = 0; r < rules.count(list) && static_cast<int>(entries.size()) < kMaxWorkDueEntries; ++r) {
    const WorkListRule& rule = rules.rule(list, r);
    if (rule.WorkAction() <= 0 || !LitterMatches(rule.LitterFilter(), sow.parity())) continue;
    const int day = DueDay(rule, r, sow, items, today);
    // Rule indexes stay below 1000, so keys sort by day and then by rule index, and 999 puts the
    // marker after every rule due today. Keys are unique, so the unstable std::sort still gives
    // one order.
    if (day >= 0) entries.push_back({day * 1000 + r, day, r});
  }
  entries.push_back({today * 1000 + 999, today, -1});
  std::sort(entries.begin(), entries.end(), [](const WorkDueEntry& a, const WorkDueEntry& b) { return a.key < b.key; });
  return entries;
}

}  // namespace veltrano::trugo
