// Template 125: the DM5020 alarm list (the command bar takes the top 24 pixels).
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

namespace ids = feeding_ids;
using ui::ControlKind;

ui::DialogTemplate ControllerAlarms() {
  ui::DialogTemplate t;
  t.id = 125;
  t.caption = "Dialog";
  t.cx = 200;
  t.cy = 178;
  // The command bar takes the top 24 pixels.
  t.controls = {{ControlKind::kCustom, ids::kGrid, "", 0, 16, 200, 128, ui::kBorder | ui::kTabStop, 0, 0, "HerdGrid"}};
  t.ScreenSetsTitle(BarnCaptions());  // the barn's caption in the navigation bar
  return t;
}

}  // namespace veltrano::trugo::templates
