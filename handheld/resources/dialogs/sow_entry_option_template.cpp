// Template 147: the sow-entry option.
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

// A single check box with its text from row 45 of text table 3 sits above OK, which is centred at
// (190 - 50) / 2 = 70.
ui::DialogTemplate SowEntryOption() {
  using ui::ControlKind;
  ui::DialogTemplate t;
  t.id = 147;
  t.caption = "Dialog";
  t.cx = 190;
  t.cy = 50;
  t.controls = {
      {ControlKind::kCheckBox, 1000, "", 6, 8, 178, 10, ui::kTabStop},
      {ControlKind::kButton, 1, "OK", 70, 28, 50, 14, ui::kDefault | ui::kTabStop},
  };
  t.ScreenSets(1000, {ui::TableRow(3, 45)});
  return t;
}

}  // namespace veltrano::trugo::templates
