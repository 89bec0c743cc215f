// The alarm list of a DM5020 feeding computer (template 125): the 20
// entries of its alarm table, read again whenever the table's change
// register moves; an alarm is acknowledged by tap-and-hold, Enter or the
// command bar, which also resets the table.
#pragma once

#include <memory>

#include "handheld/feeding/alarms/controller_alarms.h"
#include "handheld/feeding/screens/barn_screen.h"
#include "handheld/grid/GridCtrl.h"
#include "platform/ui/command_bar.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class ControllerAlarmDialog : public ui::Dialog {
 public:
  static constexpr unsigned kRefreshMs = 500;

  ControllerAlarmDialog(const ControllerNode& node, BarnScreenNames names, QWidget* parent = nullptr);

  grid::CGridCtrl& alarm_grid() { return grid_; }
  void RefreshNow();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;
  bool PreTranslateMessage(const ui::Message& msg) override;

 private:
  void FillRows();
  void Acknowledge(int row);

  ControllerNode node_;
  BarnScreenNames names_;
  ControllerAlarmList list_;
  grid::CGridCtrl grid_;
  std::unique_ptr<ui::CommandBar> bar_;
};

}  // namespace veltrano::trugo
