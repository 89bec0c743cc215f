// Template 110: a read tag that no sow carries. The user types a sow number
// and gives her the tag, or creates a new sow with it.
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate NoTransponder() {
  using ui::ControlKind;
  namespace ids = sow_card_ids;
  ui::DialogTemplate t;
  t.id = 110;
  t.caption = "Ingen transponder";
  t.cx = 196;
  t.cy = 96;
  t.controls = {
      {ControlKind::kStatic, ids::kNtMessage, "", 4, 4, 188, 18},
      {ControlKind::kStatic, ids::kNtTransponderLabel, "", 4, 28, 40, 8},
      {ControlKind::kEdit, ids::kNtTransponder, "", 46, 26, 100, 12, ui::kBorder | ui::kReadOnly | ui::kAutoHScroll},
      {ControlKind::kStatic, ids::kNtNumberLabel, "", 4, 44, 40, 8},
      {ControlKind::kEdit, ids::kNtNumber, "", 46, 42, 44, 12, ui::kBorder | ui::kTabStop | ui::kAutoHScroll, 0, 6},
      {ControlKind::kButton, ids::kNtApply, "", 4, 60, 120, 14, ui::kTabStop | ui::kHidden},
      {ControlKind::kButton, 1, "OK", 73, 78, 50, 14, ui::kDefault | ui::kTabStop},
  };
  // The tag as the reader gives it: at most 20 characters.
  t.ScreenSets(ids::kNtMessage, {ui::TableRow(3, 16), ui::FixedText("Transponder 88888888888888888888 findes ikke")});
  t.ScreenSets(ids::kNtTransponder, {ui::FixedText("88888888888888888888")});
  t.ScreenSets(ids::kNtTransponderLabel, {ui::TableRow(6, 67)});
  t.ScreenSets(ids::kNtNumberLabel, {ui::TableRow(6, 42)});
  t.ScreenSets(ids::kNtApply, {ui::TableRow(1, 27), ui::TableRow(1, 28)});
  t.ScreenSets(ids::kNtNumber, {ui::FixedText("888888")});
  return t;
}

}  // namespace veltrano::trugo::templates
