// Template 114: the input box, one or two short values and an option.
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate InputBox() {
  using ui::ControlKind;
  namespace ids = generic_ids;
  constexpr std::uint32_t kField = ui::kBorder | ui::kTabStop | ui::kAutoHScroll;
  ui::DialogTemplate t;
  t.id = 114;
  t.caption = "Dialog";
  t.cx = 150;
  t.cy = 78;
  // The labels are the callers'; the second field and the option show only
  // when a caller names them.
  t.controls = {
      {ControlKind::kStatic, ids::kFirstLabel, "", 4, 6, 80, 8},
      {ControlKind::kEdit, ids::kFirstEdit, "", 88, 4, 58, 12, kField, 0, 8},
      {ControlKind::kStatic, ids::kSecondLabel, "", 4, 22, 80, 8, ui::kHidden},
      {ControlKind::kEdit, ids::kSecondEdit, "", 88, 20, 58, 12, kField | ui::kHidden, 0, 8},
      {ControlKind::kCheckBox, ids::kCheck, "", 4, 38, 142, 10, ui::kTabStop | ui::kHidden},
      {ControlKind::kButton, 1, "OK", 16, 58, 50, 14, ui::kDefault | ui::kTabStop},
      {ControlKind::kButton, 2, "Cancel", 84, 58, 50, 14, ui::kTabStop},
  };
  // The widest value of eight characters.
  t.ScreenSets(ids::kFirstEdit, {ui::FixedText("WWWWWWWW")});
  t.ScreenSets(ids::kSecondEdit, {ui::FixedText("WWWWWWWW")});
  return t;
}

}  // namespace veltrano::trugo::templates
