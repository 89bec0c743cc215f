// Template 134: the station monitor.
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

namespace ids = feeding_ids;
using ui::ControlKind;

ui::DialogTemplate StationMonitor() {
  ui::DialogTemplate t;
  t.id = 134;
  t.caption = "Dialog";
  t.cx = 200;
  t.cy = 178;
  // The command bar with its "Stop" button takes the top 24 pixels; the mode
  // combo sits beside the button.
  t.controls = {
      {ControlKind::kComboBox, ids::kModeCombo, "", 44, 1, 50, 80, ui::kTabStop | ui::kVScroll},
      {ControlKind::kCustom, ids::kMonitorPicture, "", 2, 18, 196, 150, 0, 0, 0, "HoldPicture"},
  };
  t.ScreenSets(ids::kModeCombo, {ui::FixedText("Mode 5")});
  return t;
}

}  // namespace veltrano::trugo::templates
