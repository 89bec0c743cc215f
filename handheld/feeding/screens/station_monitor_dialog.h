// The station monitor (template 134): the station picture with its 16
// signal marks, refreshed every 200 ms; "Stop", the mode choice and taps on
// parts of the picture send commands to the station.
#pragma once

#include <filesystem>
#include <memory>

#include "handheld/feeding/screens/barn_screen.h"
#include "handheld/feeding/screens/hold_picture.h"
#include "handheld/feeding/screens/station_picture.h"
#include "handheld/feeding/stations/station_monitor.h"
#include "platform/ui/command_bar.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class StationMonitorDialog : public ui::Dialog {
 public:
  static constexpr unsigned kRefreshMs = 200;

  StationMonitorDialog(const ControllerNode& node, int station, BarnScreenNames names, QWidget* parent = nullptr);

  // Where "station.bmp" is read from (the documents folder; tests set it).
  static void SetPictureFolder(std::filesystem::path folder);
  static const std::filesystem::path& PictureFolder();

  void RefreshNow();
  HoldPicture& picture() { return picture_; }
  int shown_mode() const { return shown_mode_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;

 private:
  void Send(int code);

  ControllerNode node_;
  StationMonitor monitor_;
  BarnScreenNames names_;
  HoldPicture picture_;
  std::unique_ptr<ui::CommandBar> bar_;
  StationPicture station_picture_;
  int shown_mode_ = 0;
};

}  // namespace veltrano::trugo
