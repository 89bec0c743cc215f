// The work-list rule editor (template 136): one rule of one status list at a
// time, stepped with the spin; typed fields count on Enter; OK checks the
// shown rule and writes all rules to the settings file.
#pragma once

#include <vector>

#include "handheld/registers/worklist/work_list_rule_editor.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class DataFileSet;

class WorkListRuleDialog : public ui::Dialog {
 public:
  explicit WorkListRuleDialog(DataFileSet& files, QWidget* parent = nullptr);

  // The list (1..4) and rule shown first; without it list 2, rule 0.
  void SelectRule(int list, int index) { editor_.SelectRule(list, index); }
  const WorkListRuleEditor& editor() const { return editor_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  bool PreTranslateMessage(const ui::Message& msg) override;
  void OnOK() override;

 private:
  void FillFixedBoxes();
  void ShowRule();
  // Checks and stores the shown rule; shows the message when it fails.
  bool CheckRule();
  void Commit(int id);
  RuleChoices Choices() const;

  DataFileSet& files_;
  WorkListRuleEditor editor_;
  std::vector<RuleActionEntry> actions_;
  int f2_presses_ = 0;
};

}  // namespace veltrano::trugo
