// The alarm list of a transponder-station controller (template 126): one
// grid row per alarm, current alarms on light red, kept current every
// 500 ms for the rows in view; tap-and-hold or Enter acknowledges an alarm.
#pragma once

#include "handheld/feeding/alarms/station_alarms.h"
#include "handheld/feeding/screens/barn_screen.h"
#include "handheld/grid/GridCtrl.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class StationAlarmDialog : public ui::Dialog {
 public:
  static constexpr unsigned kRefreshMs = 500;

  StationAlarmDialog(const ControllerNode& node, StationTextCache& cache, BarnScreenNames names,
                     QWidget* parent = nullptr);

  grid::CGridCtrl& alarm_grid() { return grid_; }
  const StationAlarmList& list() const { return list_; }
  void RefreshNow();

 protected:
  bool OnInitDialog() override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;
  bool PreTranslateMessage(const ui::Message& msg) override;

 private:
  void FillRow(int alarm);

  ControllerNode node_;
  StationTextCache& cache_;
  BarnScreenNames names_;
  StationAlarmList list_;
  grid::CGridCtrl grid_;
};

}  // namespace veltrano::trugo
