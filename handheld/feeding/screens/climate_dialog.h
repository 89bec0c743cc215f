// The climate view (template 133): the barn's climate controllers, one grid
// row each, with the outdoor temperature, the wind and its compass above.
// Three views show different values; editable values are written to the
// controller at once. One controller is polled a second.
#pragma once

#include <functional>

#include "handheld/feeding/climate/climate_barn.h"
#include "handheld/feeding/screens/barn_screen.h"
#include "handheld/grid/GridCtrl.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class ClimateDialog : public ui::Dialog {
 public:
  static constexpr unsigned kSearchMs = 20;
  static constexpr unsigned kRetryMs = 25;
  static constexpr unsigned kAfterActivateMs = 200;

  // REQUIRES: `link` outlives the screen. `configured_node` is the barn's node.
  ClimateDialog(feednet::FeedNetLink& link, int configured_node, BarnScreenNames names, QWidget* parent = nullptr);

  grid::CGridCtrl& climate_grid() { return grid_; }
  const ClimateBarn& barn() const { return barn_; }
  // One refresh step as the timer runs it (tests).
  void RefreshNow();
  // Runs between the two writes of a time value (a 500 ms wait; tests
  // replace it).
  void SetPause(std::function<void(int ms)> pause) { pause_ = std::move(pause); }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;
  bool PreTranslateMessage(const ui::Message& msg) override;

 private:
  void BuildView(int view);
  void ShowRow(const ClimateStep& step);
  void ShowWeather(const ClimateWeather& weather);
  ui::LRESULT EndEdit(int row, int column);
  void Activate(int row, int column);

  ClimateBarn barn_;
  BarnScreenNames names_;
  grid::CGridCtrl grid_;
  std::string edit_old_text_;
  std::function<void(int ms)> pause_;
};

}  // namespace veltrano::trugo
