// Template 129: the error log the desktop left in "errors.txt".
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

// Builds the log dialog anew on each call: a bordered, scrolling list and a single OK button that
// closes it.
ui::DialogTemplate ErrorLog() {
  using ui::ControlKind;
  ui::DialogTemplate t;
  t.id = 129;
  t.caption = "Dialog";
  t.cx = 196;
  t.cy = 160;
  // The list spans x 2 to 194 of the 196-unit width and ends at y 136. OK starts at x 73 because
  // (196 - 50) / 2 = 73, which centres it.
  t.controls = {
      {ControlKind::kListBox, generic_ids::kList, "", 2, 2, 192, 134, ui::kBorder | ui::kTabStop | ui::kVScroll},
      {ControlKind::kButton, 1, "OK", 73, 142, 50, 14, ui::kDefault | ui::kTabStop},
  };
  return t;
}

}  // namespace veltrano::trugo::templates
