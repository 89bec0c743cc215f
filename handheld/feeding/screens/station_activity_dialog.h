// Station activity (template 127): what one feeding station of a
// transponder-station controller is doing now, refreshed twice a second.
// From it the user resets a station stopped by a fault, opens the sow card
// of the sow in the station and opens the station monitor.
#pragma once

#include <functional>
#include <string>

#include "handheld/feeding/screens/barn_screen.h"
#include "handheld/feeding/screens/hold_picture.h"
#include "handheld/feeding/stations/station_activity.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

// Opens the sow card on the sow with this number; false when no sow has it.
using SowCardOpener = std::function<bool(const std::string& sow_number)>;

class StationActivityDialog : public ui::Dialog {
 public:
  static constexpr unsigned kFirstRefreshMs = 100;
  static constexpr unsigned kRefreshMs = 500;
  static constexpr unsigned kChosenRefreshMs = 5;

  // REQUIRES: `node` and `cache` outlive the screen.
  StationActivityDialog(const ControllerNode& node, StationTextCache& cache, BarnScreenNames names,
                        SowCardOpener open_sow_card, QWidget* parent = nullptr);

  const StationActivity& activity() const { return activity_; }
  // One refresh, as the timer runs it (tests).
  void RefreshNow();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;

 private:
  void ShowView();
  void OpenMonitor();

  ControllerNode node_;
  BarnScreenNames names_;
  SowCardOpener open_sow_card_;
  StationActivity activity_;
  StationState shown_state_ = StationState::kUnknown;
  HoldPicture fault_picture_;
  HoldPicture empty_picture_;
  HoldPicture sow_picture_;
};

}  // namespace veltrano::trugo
