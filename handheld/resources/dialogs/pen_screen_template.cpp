// Template 109: the pen screens of every feeding system: the overview grid
// under the command bar (with the view combo), the detail grid and a small
// sub-grid, both hidden until opened (an open detail covers the list). The
// sub-grid holds the DM5020 halves, 114 x 63 pixels, whole, without scroll bars.
#include "handheld/resources/dialogs/feeding_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate PenScreen() {
  using ui::ControlKind;
  namespace ids = feeding_ids;
  ui::DialogTemplate t;
  t.id = 109;
  t.caption = "StiData";
  t.cx = 200;
  t.cy = 160;
  // OK is hidden: the shell's OK reaches the screen's OK handler.
  t.controls = {
      {ControlKind::kButton, 1, "OK", 150, 144, 44, 14, ui::kHidden | ui::kDefault | ui::kTabStop},
      {ControlKind::kComboBox, ids::kPenView, "", 36, 2, 75, 80, ui::kTabStop | ui::kVScroll},
      {ControlKind::kCustom, ids::kPenList, "", 0, 16, 200, 127, ui::kBorder | ui::kTabStop, 0, 0, "HerdGrid"},
      {ControlKind::kCustom, ids::kPenDetail, "", 2, 18, 162, 122, ui::kBorder | ui::kTabStop | ui::kHidden, 0, 0,
       "HerdGrid"},
      {ControlKind::kCustom, ids::kPenSubGrid, "", 30, 60, 98, 45, ui::kBorder | ui::kTabStop | ui::kHidden, 0, 0,
       "HerdGrid"},
  };
  t.ScreenSets(ids::kPenView, {ui::TableRow(4, 0), ui::TableRow(6, 59), ui::TableRow(6, 60), ui::TableRow(6, 61),
                               ui::FixedText("Søer"), ui::FixedText("Grise"), ui::TableRow(6, 92),
                               ui::TableRow(6, 46)});
  t.ScreenSetsTitle(BarnCaptions());  // the barn's caption in the navigation bar
  return t;
}

}  // namespace veltrano::trugo::templates
