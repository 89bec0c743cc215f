// Template 100: the about box.
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate About() {
  using ui::ControlKind;
  ui::DialogTemplate t;
  // Must equal kAboutTemplate. The layout test checks each template's id against the number it is
  // registered under.
  t.id = 100;
  t.caption = "About Trugo";
  // In dialog units. The OK button at y 80 with height 14 ends at 94, inside the height of 102.
  t.cx = 140;
  t.cy = 102;
  t.controls = {
      {ControlKind::kBitmap, -1, "", 8, 8, 21, 20, ui::kCenterImage, 128},
      {ControlKind::kStatic, 1201, "Herdwise Darive", 36, 10, 100, 8, 0},
      {ControlKind::kStatic, 1202, "Version 1.54n", 36, 22, 100, 8, 0},
      {ControlKind::kButton, 1, "OK", 45, 80, 50, 14, ui::kDefault | ui::kTabStop},
  };
  return t;
}

}  // namespace veltrano::trugo::templates
