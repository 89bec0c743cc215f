// Template 126: the alarm list of a transponder-station controller.
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

namespace ids = feeding_ids;
using ui::ControlKind;

ui::DialogTemplate StationAlarms() {
  ui::DialogTemplate t;
  t.id = 126;
  t.caption = "Dialog";
  t.cx = 200;
  t.cy = 178;
  t.controls = {{ControlKind::kCustom, ids::kGrid, "", 0, 0, 200, 128, ui::kBorder | ui::kTabStop, 0, 0, "HerdGrid"}};
  t.ScreenSetsTitle(BarnCaptions());  // the barn's caption in the navigation bar
  return t;
}

}  // namespace veltrano::trugo::templates
