// The rule editor's rules apart from the window: which rule is shown, what
// its controls show, what a committed edit field changes, the check before
// leaving a rule, and what OK writes to the settings file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/handheld_settings.h"
#include "handheld/registers/worklist/work_list_rule.h"
#include "handheld/registers/worklist/work_rule_engine.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// One entry of the action box: its text (8-bit) and the WorkAction behind it.
struct RuleActionEntry {
  std::string text;
  int8_t action = 0;
  bool operator==(const RuleActionEntry&) const = default;
};

// The action box of a rule of `list` with this window: nothing, sign off,
// edit, the create actions whose status transition window holds the rule's
// window, supplementary registration and medicine.
std::vector<RuleActionEntry> BuildActionEntries(int list, uint16_t days_from, uint16_t days_to,
                                                const std::array<int16_t, settings_layout::kTransitionWindowCount>& windows,
                                                bool free_slot);

// What the controls show for the current rule.
struct RuleView {
  bool free_slot = false;
  std::string name;  // 8-bit
  int litter = 0;    // index of the litter box
  std::string days_from, days_to;
  int at_weekday = 0;
  std::vector<RuleActionEntry> actions;
  int action_index = 0;  // the selected entry
  int repeat = 0;
  int reader = 0;
  uint8_t weekdays = 0;
  std::string next_day;
};

// What the combo and check boxes hold when the rule is stored.
struct RuleChoices {
  int litter = 0;
  int at_weekday = 0;
  int action_index = 0;
  int repeat = 0;
  int reader = 0;
  uint8_t weekdays = 0;
};

class WorkListRuleEditor {
 public:
  // REQUIRES: `rules` outlives the editor.
  WorkListRuleEditor(WorkListRuleSet& rules, const HandheldSettings& settings, int today);

  // The list (1..4) and rule shown first.
  void SelectRule(int list, int index);
  int list() const { return list_; }
  int index() const { return index_; }
  bool free_slot() const { return index_ >= rules_.count(list_); }

  // Shows the current rule: clears a past next date; the free slot is
  // cleared and named "Opret".
  RuleView Show();

  // Enter in an edit field. `placeholder` is the free slot's name in the
  // current language.
  void CommitName(std::string_view text, std::string_view placeholder);
  void CommitFrom(std::string_view text);
  void CommitTo(std::string_view text);
  void CommitNextDay(std::string_view text);

  // Checks the weekdays and stores the boxes into the rule (not for the
  // free slot). The actions are those of the view shown.
  WeekdayCheck CheckAndStore(const RuleChoices& choices, const std::vector<RuleActionEntry>& actions);

  // A list change or spin step after a passed check; false when nothing moved.
  bool ChangeList(int list);
  bool Step(int delta);

  // Writes the counts and the five lists to the settings file.
  Status Save(SettingsFile& file) const;

 private:
  WorkListRule& current() { return rules_.rule(list_, index_); }
  int LastIndex() const;
  void TakeWindow(bool from_changed);

  WorkListRuleSet& rules_;
  std::array<int16_t, settings_layout::kTransitionWindowCount> windows_;
  int herd_day_base_;
  int today_;
  int list_ = 2;
  int index_ = 0;
};

// The weekday check's message row of text table 3, or -1 for a pass.
int WeekdayCheckMessageRow(WeekdayCheck check);

}  // namespace veltrano::trugo
