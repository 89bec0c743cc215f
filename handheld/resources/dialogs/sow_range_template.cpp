// Template 148: a sow number and a count of sows from it on.
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate SowRange() {
  using ui::ControlKind;
  namespace ids = generic_ids;
  // Both edits are numeric. The first takes up to 6 characters and the second 3, matching the
  // sample texts 999000 and 999 set below.
  constexpr std::uint32_t kField = ui::kBorder | ui::kTabStop | ui::kNumber | ui::kAutoHScroll;
  ui::DialogTemplate t;
  t.id = 148;
  t.caption = "Dialog";
  t.cx = 130;
  t.cy = 78;
  // Labels sit 2 pixels below their 12-pixel edits, and OK and Cancel share y 58, ending at 72
  // inside the 78 height.
  t.controls = {
      {ControlKind::kStatic, ids::kFirstLabel, "", 4, 6, 50, 8},
      {ControlKind::kEdit, ids::kFirstEdit, "", 58, 4, 40, 12, kField, 0, 6},
      {ControlKind::kStatic, ids::kSecondLabel, "", 4, 22, 50, 8},
      {ControlKind::kEdit, ids::kSecondEdit, "", 58, 20, 24, 12, kField, 0, 3},
      {ControlKind::kCheckBox, ids::kCheck, "", 4, 38, 122, 10, ui::kTabStop},
      {ControlKind::kButton, 1, "OK", 8, 58, 50, 14, ui::kDefault | ui::kTabStop},
      {ControlKind::kButton, 2, "Cancel", 72, 58, 50, 14, ui::kTabStop},
  };
  // This is the same text row as the sow card's sow-number label.
  t.ScreenSets(ids::kFirstLabel, {ui::TableRow(6, 42)});
  t.ScreenSets(ids::kSecondLabel, {ui::TableRow(6, 31)});
  t.ScreenSets(ids::kCheck, {ui::TableRow(1, 12)});
  t.ScreenSets(ids::kFirstEdit, {ui::FixedText("999000")});
  t.ScreenSets(ids::kSecondEdit, {ui::FixedText("999")});
  return t;
}

}  // namespace veltrano::trugo::templates
