// Template 138: the sow and gilt work lists: the list grid, the hidden
// overlay grid for station values, and two status lines.
#include "handheld/resources/dialogs/templates.h"
#include "handheld/resources/dialogs/work_list_ids.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate WorkList() {
  using ui::ControlKind;
  namespace ids = work_list_ids;
  ui::DialogTemplate t;
  t.id = 138;
  t.caption = "ArbjedsListe";
  t.cx = 200;
  t.cy = 176;
  t.controls = {
      {ControlKind::kCustom, ids::kListGrid, "", 0, 16, 200, 127, ui::kTabStop, 0, 0, "HerdGrid"},
      {ControlKind::kCustom, ids::kOverlayGrid, "", 0, 16, 200, 127, ui::kHidden | ui::kTabStop, 0, 0, "HerdGrid"},
      {ControlKind::kStatic, ids::kDoneLine, "", 2, 146, 196, 8},
      {ControlKind::kStatic, ids::kPigletLine, "", 2, 156, 196, 8},
      {ControlKind::kButton, 1, "OK", 140, 160, 50, 14, ui::kHidden | ui::kDefault},
  };
  t.ScreenSets(ids::kDoneLine, {ui::TableRow(3, 31), ui::TableRow(3, 24)});
  t.ScreenSets(ids::kPigletLine, {ui::TableRow(3, 31)});
  return t;
}

}  // namespace veltrano::trugo::templates
