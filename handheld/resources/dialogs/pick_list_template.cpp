// Template 118: the pick list of codes, journal entries or stored names;
// the gilt pick list (120) has the same face.
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate PickList() { return ListWithOkAndCancel(118, "Dialog"); }

ui::DialogTemplate ListWithOkAndCancel(int id, const char* caption) {
  using ui::ControlKind;
  ui::DialogTemplate t;
  t.id = id;
  t.caption = caption;
  t.cx = 196;
  t.cy = 160;
  t.controls = {
      {ControlKind::kListBox, generic_ids::kList, "", 2, 2, 192, 134, ui::kBorder | ui::kTabStop | ui::kVScroll},
      {ControlKind::kButton, 1, "OK", 38, 142, 50, 14, ui::kDefault | ui::kTabStop},
      {ControlKind::kButton, 2, "Cancel", 108, 142, 50, 14, ui::kTabStop},
  };
  return t;
}

}  // namespace veltrano::trugo::templates
