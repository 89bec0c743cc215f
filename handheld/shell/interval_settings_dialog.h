// The date-check screen (template 139): the six windows between sow events
// in a grid, and the three boar-text flags. OK writes both into the settings
// file; a write that fails is reported.
#pragma once

#include "handheld/grid/GridCtrl.h"
#include "handheld/shell/settings_screen_rules.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class DataFileSet;

class IntervalSettingsDialog : public ui::Dialog {
 public:
  static constexpr int kGridId = 1002;
  static constexpr int kBoarChecks[3] = {1000, 1001, 1003};
  static constexpr int kFillLabel = 1101;

  explicit IntervalSettingsDialog(DataFileSet& files, QWidget* parent = nullptr);

  grid::CGridCtrl& window_grid() { return grid_; }
  const TransitionWindowEditor& editor() const { return editor_; }

 protected:
  bool OnInitDialog() override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  bool PreTranslateMessage(const ui::Message& msg) override;
  void OnOK() override;

 private:
  void SetUpGrid();

  DataFileSet& files_;
  grid::CGridCtrl grid_;
  TransitionWindowEditor editor_;
};

}  // namespace veltrano::trugo
