// Template 117: the sows standing in one DM5020 pen.
#include "handheld/resources/dialogs/feeding_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate SowsInPen() {
  using ui::ControlKind;
  namespace ids = feeding_ids;
  ui::DialogTemplate t;
  t.id = 117;
  t.caption = "Sti";
  t.cx = 140;
  t.cy = 150;
  // The caption is 16 pixels high and the list runs from 22 to 126. OK is centred at (140 - 44) /
  // 2 = 48 and ends at 144, inside the 150 height.
  t.controls = {
      {ControlKind::kStatic, ids::kSowListCaption, "", 4, 4, 132, 16},
      {ControlKind::kListBox, ids::kSowList, "", 4, 22, 132, 104, ui::kBorder | ui::kNotify | ui::kVScroll | ui::kTabStop},
      {ControlKind::kButton, 1, "OK", 48, 130, 44, 14, ui::kDefault | ui::kTabStop},
  };
  t.ScreenSets(ids::kSowListCaption, {ui::TableRow(3, 33)});
  return t;
}

}  // namespace veltrano::trugo::templates
