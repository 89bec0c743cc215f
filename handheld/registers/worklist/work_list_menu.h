// The sow work list's list menu: the fixed lists, the lists the feeding and
// treatment files make possible, and one list per active work rule.
#pragma once

#include <string>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/registers/worklist/work_list_rule.h"

namespace veltrano::trugo {

enum class WorkListKind {
  kFind,               // sows typed, loaded from a list file or by pen
  kSows,               // sows scanned or created
  kCull,               // marks bit 0
  kHeatNotServed,      // marks bit 1
  kPregnancyNegative,  // marks bit 2
  kRestFeed,           // transponder stations only
  kFeedingPlan,
  kFeedingAdjustment,
  kMedicine,
  kRule,
};

struct WorkListEntry {
  WorkListKind kind = WorkListKind::kFind;
  int code = 0;        // the menu entry number - 1
  int rule_list = 0;   // 1..4 for a rule list
  int rule_index = 0;  // for a rule list
  std::string text;    // 8-bit, in the language's code page

  // The rule-code table's value: rule index x 10 + list.
  int RuleCode() const { return rule_index * 10 + rule_list; }
};

// Station-file bits of the presence flags.
inline constexpr int kStationTrans = 0x01, kStationNedap = 0x02, kStationBigDutchman = 0x04,
                     kStationSchauer = 0x08, kStationManneBck = 0x10, kStationVelos = 0x20;

// The entries in menu order. A rule's past next date is cleared in `rules`
// first, as its entry shows the next date.
std::vector<WorkListEntry> BuildListMenu(const PresenceFlags& flags, WorkListRuleSet& rules, int today,
                                         int herd_day_base);

// The list's display name ("Find" on opening).
const WorkListEntry& FindListEntry(const std::vector<WorkListEntry>& menu);

// Clears a next date before today; true when it did.
bool ClearPastNextDay(WorkListRule& rule, int today);

}  // namespace veltrano::trugo
