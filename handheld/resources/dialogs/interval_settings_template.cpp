// Template 139: the date-check windows between sow events and the boar-text
// flags.
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate IntervalSettings() {
  using ui::ControlKind;
  ui::DialogTemplate t;
  t.id = 139;
  t.caption = "Dato check";
  t.cx = 200;
  t.cy = 160;
  // OK is hidden; it carries the screen's OK command, which stores the values.
  t.controls = {
      {ControlKind::kCustom, 1002, "", 3, 3, 180, 90, ui::kBorder | ui::kTabStop, 0, 0, "HerdGrid"},
      {ControlKind::kStatic, 1101, "", 3, 98, 80, 8},
      {ControlKind::kCheckBox, 1000, "", 8, 110, 80, 10, ui::kTabStop},
      {ControlKind::kCheckBox, 1001, "", 8, 124, 80, 10, ui::kTabStop},
      {ControlKind::kCheckBox, 1003, "", 8, 138, 80, 10, ui::kTabStop},
      {ControlKind::kButton, 1, "OK", 150, 140, 44, 14, ui::kHidden | ui::kDefault | ui::kTabStop},
  };
  t.ScreenSets(1101, {ui::TableRow(6, 156)});
  t.ScreenSets(1000, {ui::TableRow(6, 18)});
  t.ScreenSets(1001, {ui::TableRow(6, 19)});
  t.ScreenSets(1003, {ui::TableRow(6, 20)});
  return t;
}

}  // namespace veltrano::trugo::templates
