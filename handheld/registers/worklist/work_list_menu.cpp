/*
 * Builds the sow work list menu as a vector whose entries carry their own position as code. Five
 * fixed lists come first, then lists enabled by the station-file bits and by sow courses, then one
 * entry per rule with a positive litter filter from lists 1 to kWorkRuleLists - 1. A rule's text
 * gains its next date or a " *" for today's weekday.
 */
#include "handheld/registers/worklist/work_list_menu.h"

#include "handheld/datastore/day_number.h"
#include "handheld/registers/worklist/work_rule_engine.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

bool ClearPastNextDay(WorkListRule& rule, int today) {
  // Zero means no next date is set, and a date equal to today is kept.
  if (rule.NextDay() == 0 || rule.NextDay() >= today) return false;
  rule.SetNextDay(0);
  return true;
}

std::vector<WorkListEntry> BuildListMenu(const PresenceFlags& flags, WorkListRuleSet& rules, int today,
                                         int herd_day_base) {
  std::vector<WorkListEntry> menu;
  auto add = [&](WorkListKind kind, int table, int row) {
    // The code is taken before the push, so codes run 0, 1, 2 and match each entry's index.
    menu.push_back({kind, static_cast<int>(menu.size()), 0, 0, std::string(TableText(table, row))});
  };
  add(WorkListKind::kFind, 1, 15);
  add(WorkListKind::kSows, 1, 1);
  add(WorkListKind::kCull, 1, 40);
  add(WorkListKind::kHeatNotServed, 1, 41);
  add(WorkListKind::kPregnancyNegative, 1, 42);
  const int stations = flags.StationFiles;
  if (stations & kStationTrans) add(WorkListKind::kRestFeed, 6, 80);
  // Needs some station file but neither Nedap nor Velos, so 0x04 adds the plan and 0x06 does not.
  if (stations != 0 && (stations & (kStationNedap | kStationVelos)) == 0) add(WorkListKind::kFeedingPlan, 6, 110);
  if (stations != 0 && (stations & kStationManneBck) == 0) add(WorkListKind::kFeedingAdjustment, 6, 109);
  if (flags.HasSowCourses) add(WorkListKind::kMedicine, 4, 7);
  for (int list = 1; list < kWorkRuleLists; ++list) {
    for (int r = 0; r < rules.count(list); ++r) {
      WorkListRule& rule = rules.rule(list, r);
      if (rule.LitterFilter() <= 0) continue;
      // Runs before the text is built, so a past date is dropped from `rules` and never shown.
      ClearPastNextDay(rule, today);
      std::string text = rule.WorkName();
      if (rule.NextDay() != 0) {
        text += " " + std::string(FormatDayNumber(rule.NextDay(), herd_day_base).view().substr(0, 4));
      } else if ((rule.Weekdays() & (1 << WeekdayIndex(today))) != 0) {
        text += " *";
      }
      menu.push_back({WorkListKind::kRule, static_cast<int>(menu.size()), list, r, std::move(text)});
    }
  }
  return menu;
}

// Relies on BuildListMenu always putting kFind first; an empty menu is not allowed.
const WorkListEntry& FindListEntry(const std::vector<WorkListEntry>& menu) { return menu.front(); }

}  // namespace veltrano::trugo
