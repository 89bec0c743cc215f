// The controller text display (template 124): a DM5020 mixer's front panel
// as nine lines of 42 characters, refreshed every 500 ms; the user picks the
// mixer, sends a typed number to the place of the panel tapped, sets the
// pause of the current recipe and switches the alarm flags.
#pragma once

#include <string>

#include "handheld/feeding/screens/barn_screen.h"
#include "handheld/feeding/textdisplay/controller_screen.h"
#include "handheld/grid/GridCtrl.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class ControllerScreenDialog : public ui::Dialog {
 public:
  static constexpr unsigned kRefreshMs = 500;
  static constexpr unsigned kMixerChangeMs = 100;

  ControllerScreenDialog(const ControllerNode& node, ControllerTexts& texts, bool bold_font,
                         QWidget* parent = nullptr);

  // The barn's kind name and caption, before the modal run.
  void SetNames(std::string kind_name, std::string caption);

  grid::CGridCtrl& panel_grid() { return grid_; }
  const ControllerScreen& screen() const { return screen_; }
  void RefreshNow();
  // A tap-and-hold at x on panel row `row`, as the grid reports it (tests).
  void TapPanel(int row, int x);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;
  bool PreTranslateMessage(const ui::Message& msg) override;

 private:
  void SetUpPanel();
  void CopyPanel();
  void ShowPause();
  void StorePause();

  ControllerNode node_;
  ControllerScreen screen_;
  bool bold_;
  BarnScreenNames names_;
  grid::CGridCtrl grid_;
  TypedValue typed_;
  bool pause_focused_ = false;
};

}  // namespace veltrano::trugo
