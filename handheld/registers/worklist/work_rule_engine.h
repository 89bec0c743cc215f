// When a work rule lists a sow and when her work counts as done: shared by
// the sow work list, its tag reader and the sow card's work page. Pure
// functions of the rule, the sow, her events and today.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "handheld/datastore/event_record.h"
#include "handheld/datastore/sow_record.h"
#include "handheld/registers/worklist/work_list_rule.h"

namespace veltrano::trugo {

// 0 = Monday .. 6 = Sunday (day 1, 1 January 1980, was a Tuesday).
int WeekdayIndex(int day);

// Days from today to the day a rule is evaluated as of: the rule's weekday of
// the current Monday-based week (when AtWeekday is 1..7), plus a week per
// step of the list's week shift (-1, 0, +1).
int ReferenceOffset(const WorkListRule& rule, int today, int week_shift);

// Days the sow has been in her status on `reference_day`, in the 16 bits the
// records hold.
int16_t DaysInStatus(int reference_day, int status_day);

// DaysFrom <= days <= DaysTo.
bool InRuleWindow(const WorkListRule& rule, int16_t days);

// Whether rule-list `list`'s rule lists `sow`: her status is the list, her
// days in status on today + `reference_offset` lie in the window, and the
// litter filter takes her parity.
bool RuleListsSow(const WorkListRule& rule, int list, const SowRecord& sow, int today, int reference_offset);

// A work item (kind 8; a record flagged deleted is not one) of rule
// `rule_index` of list `list`.
bool IsWorkItemOf(const EventRecord& event, int list, int rule_index);

// Whether a work item of the rule marks the sow's work done on the list
// evaluated as of today + `reference_offset`: once per status cycle when
// its day, shifted like the reference day, lies within a week of the
// window; daily when it is dated today; never when the rule is not tracked.
bool WorkItemMarksDone(const WorkListRule& rule, const EventRecord& item, int status_day, int today,
                       int reference_offset);

// The editor's check of a rule's weekdays against its window.
enum class WeekdayCheck {
  kOk,
  kNoWeekday,  // "Der skal mindst være en ugedag"
  kGaps,       // "Der er huller, vælg flere ugedage"
};
// A window shorter than a week must not fall entirely between chosen days:
// no run of unchosen weekdays may be longer than DaysTo - DaysFrom.
WeekdayCheck CheckWeekdays(uint8_t weekdays, uint16_t days_from, uint16_t days_to);

// One line of the sow card's work page.
struct WorkDueEntry {
  int32_t key = 0;  // day * 1000 + rule index; the today marker uses 999
  int day = 0;
  int rule_index = -1;  // -1 for the today marker
  bool IsTodayMarker() const { return rule_index < 0; }
  bool operator==(const WorkDueEntry&) const = default;
};

inline constexpr int kMaxWorkDueEntries = 50;

// The rules of her status list that are due for the sow, with the marker
// for today, sorted by key. `events` are her records (any kinds; only her
// work items dated on or after her status day count). None for a sow whose
// status has no rule list.
std::vector<WorkDueEntry> SowCardDueEntries(const WorkListRuleSet& rules, const SowRecord& sow,
                                            std::span<const EventRecord> events, int today);

}  // namespace veltrano::trugo
