/*
 * Holds the editing logic behind the rule dialog: which list and index of the shared
 * WorkListRuleSet is current, the view of that rule, field commits, the check that stores the
 * boxes, stepping and saving. Show builds a RuleView but can also change the set, by clearing a
 * past next date or wiping the free slot. Commits write straight into the set. The dialog calls
 * CheckAndStore and needs it to pass before ChangeList or Step. The action entries offered depend
 * on the list and on whether the rule's day window lies inside a transition window from the
 * settings.
 */
#include "handheld/registers/worklist/work_list_rule_editor.h"

#include <algorithm>
#include <cstdlib>

#include "handheld/datastore/day_number.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {
namespace {

// Transition windows: entered -> mating, re-mating, mating -> farrowing,
// farrowing -> weaning, weaning -> weaning, weaning -> mating.
struct CreateEntry {
  int8_t action;
  // Window w reads its minimum from windows[2w] and its maximum from windows[2w + 1].
  int window;  // -1: always offered
};

std::vector<CreateEntry> CreateEntriesOf(int list) {
  switch (list) {
    // Lists 1..4 map to these create actions; list 3 has no removal entry, and any other list gets
    // no create actions.
    case 1: return {{kActionMating, 0}, {kActionRemoval, -1}};
    case 2: return {{kActionMating, 1}, {kActionFarrowing, 2}, {kActionRemoval, -1}};
    case 3: return {{kActionWeaning, 3}};
    case 4: return {{kActionWeaning, 4}, {kActionMating, 5}, {kActionRemoval, -1}};
    default: return {};
  }
}

// The event names of table 4: mating at row 2 .. medicine at row 7.
std::string CreateText(int8_t action) {
  // The event row is action - 1; for example, farrowing (4) reads row 3 of table 4, giving
  // "Create: Farrowed" in English.
  return std::string(TableText(1, 11)) + ": " + std::string(TableText(4, action - 1));
}

uint16_t TypedDays(std::string_view text) {
  // Text that is not a number gives 0, and negative or oversized values wrap in the cast; for
  // example, "-1" becomes 65535.
  return static_cast<uint16_t>(std::atoi(std::string(text).c_str()));
}

}  // namespace

std::vector<RuleActionEntry> BuildActionEntries(int list, uint16_t days_from, uint16_t days_to,
                                                const std::array<int16_t, settings_layout::kTransitionWindowCount>& windows,
                                                bool free_slot) {
  std::vector<RuleActionEntry> entries = {{std::string(TableText(2, 0)), kActionNone},
                                          {std::string(TableText(2, 8)), kActionSignOff},
                                          {std::string(TableText(1, 12)), kActionEdit}};
  for (const CreateEntry& e : CreateEntriesOf(list)) {
    // Entries with window -1 are always offered, and the free slot gets only those.
    bool offered = e.window < 0;
    if (!offered && !free_slot) {
      const int16_t minimum = windows[static_cast<size_t>(2 * e.window)];
      const int16_t maximum = windows[static_cast<size_t>(2 * e.window + 1)];
      // The rule's whole window must lie inside the transition window. With farrowing at 107..123,
      // a rule of 110..115 fits and 3..115 does not. Days above 32767 turn negative in the cast.
      offered = static_cast<int16_t>(days_from) >= minimum && static_cast<int16_t>(days_to) <= maximum;
    }
    if (offered) entries.push_back({CreateText(e.action), e.action});
  }
  // Supplementary registration and medicine are appended last in every list.
  entries.push_back({CreateText(kActionSupplementary), kActionSupplementary});
  entries.push_back({CreateText(kActionMedicine), kActionMedicine});
  return entries;
}

int WeekdayCheckMessageRow(WeekdayCheck check) {
  switch (check) {
    case WeekdayCheck::kGaps: return 0;
    case WeekdayCheck::kNoWeekday: return 1;
    default: return -1;
  }
}

WorkListRuleEditor::WorkListRuleEditor(WorkListRuleSet& rules, const HandheldSettings& settings, int today)
    : rules_(rules), windows_(settings.TransitionWindows), herd_day_base_(settings.HerdDayBase), today_(today) {}

void WorkListRuleEditor::SelectRule(int list, int index) {
  // List 0 is never edited. list_ is set first because LastIndex reads it.
  list_ = std::clamp(list, 1, kWorkRuleLists - 1);
  // The index may reach the free slot but not beyond it; for example, 25 on a full list becomes
  // 19.
  index_ = std::clamp(index, 0, LastIndex());
}

int WorkListRuleEditor::LastIndex() const {
  // A full list has no free slot: its last rule is the last step.
  return std::min(rules_.count(list_), kMaxRulesPerList - 1);
}

RuleView WorkListRuleEditor::Show() {
  RuleView view;
  view.free_slot = free_slot();
  WorkListRule& rule = current();
  if (view.free_slot) {
    // The free slot is wiped each time it is shown, so stale bytes in a slot past the count are
    // cleared before CommitName can turn it into a rule.
    rule = WorkListRule();
    view.name = std::string(TableText(1, 11));
    view.actions = BuildActionEntries(list_, 0, 0, windows_, true);
    return view;
  }
  // This clears a past next date in the shared set itself, not only in the view.
  if (rule.NextDay() != 0 && rule.NextDay() < today_) rule.SetNextDay(0);
  view.name = rule.WorkName();
  // These clamps affect only the view; out-of-range bytes stay in the rule until CheckAndStore
  // writes the boxes.
  view.litter = std::clamp<int>(rule.LitterFilter(), 0, 4);
  view.days_from = std::to_string(rule.DaysFrom());
  view.days_to = std::to_string(rule.DaysTo());
  view.at_weekday = std::clamp<int>(rule.AtWeekday(), 0, 7);
  view.actions = BuildActionEntries(list_, rule.DaysFrom(), rule.DaysTo(), windows_, false);
  const auto found = std::find_if(view.actions.begin(), view.actions.end(),
                                  [&](const RuleActionEntry& e) { return e.action == rule.WorkAction(); });
  // An action missing from the list, for example farrowing after the window left 107..123, selects
  // index 1 (sign off); it is stored at the next CheckAndStore.
  view.action_index = found != view.actions.end() ? static_cast<int>(found - view.actions.begin()) : 1;
  view.repeat = std::clamp<int>(rule.RepeatMode(), 0, 2);
  view.reader = std::clamp<int>(rule.ReaderMode(), 0, 1);
  view.weekdays = rule.Weekdays();
  view.next_day = rule.NextDay() != 0 ? std::string(FormatDayNumber(rule.NextDay(), herd_day_base_).view()) : "";
  return view;
}

void WorkListRuleEditor::CommitName(std::string_view text, std::string_view placeholder) {
  if (free_slot()) {
    // On the free slot, the placeholder name adds nothing. Otherwise AddRule grows the count, so
    // current() at index_ (the old count) becomes the new rule.
    if (text == placeholder || !rules_.AddRule(list_)) return;
  }
  // Only the first 20 characters are stored; for example, "Vaccinate the whole herd" becomes
  // "Vaccinate the whole ".
  current().SetWorkName(text.substr(0, kWorkNameLength));
}

void WorkListRuleEditor::TakeWindow(bool from_changed) {
  WorkListRule& rule = current();
  // An equal or crossed pair counts too: the side not typed is pulled to the typed value. For
  // example, From 10 with To 8 sets To to 10, the repeat mode to once per cycle and all seven
  // weekdays.
  if (rule.DaysFrom() < rule.DaysTo()) return;
  if (from_changed) {
    rule.SetDaysTo(rule.DaysFrom());
  } else {
    rule.SetDaysFrom(rule.DaysTo());
  }
  rule.SetModes(kRepeatOncePerCycle, rule.ReaderMode());
  rule.SetWeekdays(0x7F);
}

void WorkListRuleEditor::CommitFrom(std::string_view text) {
  // Day fields on the free slot are ignored until a name has made it a rule.
  if (free_slot()) return;
  current().SetDaysFrom(TypedDays(text));
  TakeWindow(true);
}

void WorkListRuleEditor::CommitTo(std::string_view text) {
  if (free_slot()) return;
  current().SetDaysTo(TypedDays(text));
  TakeWindow(false);
}

void WorkListRuleEditor::CommitNextDay(std::string_view text) {
  if (free_slot()) return;
  // Only the first six characters are parsed. An invalid date, or one before today, stores 0 (no
  // next date).
  const ParsedDay parsed = ParseDayNumber(text.substr(0, 6), true, herd_day_base_);
  const int day = parsed.valid && parsed.day >= today_ ? parsed.day : 0;
  current().SetNextDay(static_cast<int16_t>(day));
}

WeekdayCheck WorkListRuleEditor::CheckAndStore(const RuleChoices& choices, const std::vector<RuleActionEntry>& actions) {
  // The free slot passes without being checked or written.
  if (free_slot()) return WeekdayCheck::kOk;
  WorkListRule& rule = current();
  const WeekdayCheck check = CheckWeekdays(choices.weekdays, rule.DaysFrom(), rule.DaysTo());
  // A failed check returns before any field is written, so nothing is stored partly.
  if (check != WeekdayCheck::kOk) return check;
  rule.SetLitterFilter(static_cast<int8_t>(choices.litter));
  rule.SetAtWeekday(static_cast<uint8_t>(choices.at_weekday));
  const bool chosen = choices.action_index >= 0 && choices.action_index < static_cast<int>(actions.size());
  // An index outside the shown actions stores sign off.
  rule.SetWorkAction(chosen ? actions[static_cast<size_t>(choices.action_index)].action : int8_t{kActionSignOff});
  rule.SetModes(static_cast<uint8_t>(choices.repeat), static_cast<uint8_t>(choices.reader));
  rule.SetWeekdays(static_cast<uint8_t>(choices.weekdays & 0x7F));
  return check;
}

bool WorkListRuleEditor::ChangeList(int list) {
  // The same list and list 0 are refused; a new list always starts at rule 0.
  if (list == list_ || list < 1 || list >= kWorkRuleLists) return false;
  list_ = list;
  index_ = 0;
  return true;
}

bool WorkListRuleEditor::Step(int delta) {
  // Only the sign of delta counts, and each call moves at most one rule; for example, Step(-5)
  // from index 1 goes to 0.
  const int next = delta <= 0 ? std::max(index_ - 1, 0) : std::min(index_ + 1, LastIndex());
  if (next == index_) return false;
  index_ = next;
  return true;
}

Status WorkListRuleEditor::Save(SettingsFile& file) const {
  // The whole set is written, all five lists including list 0, and not only the rule being edited.
  return file.WriteWorkListRules(rules_.EncodedCounts(), rules_.EncodedRules());
}

}  // namespace veltrano::trugo
