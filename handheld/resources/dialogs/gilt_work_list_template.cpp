// Template 138: the gilt work list. The list fills the screen under the
// command bar; the "Transp." overlay lies hidden over it.
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate GiltWorkList() {
  using ui::ControlKind;
  ui::DialogTemplate t;
  t.id = 138;
  t.caption = "ArbjedsListe";
  t.cx = 200;
  t.cy = 178;
  t.controls = {
      {ControlKind::kButton, 1, "OK", 150, 160, 44, 14, ui::kHidden | ui::kDefault},
      {ControlKind::kCustom, 1002, "", 0, 16, 200, 127, ui::kBorder | ui::kTabStop, 0, 0, "HerdGrid"},
      {ControlKind::kStatic, 1102, "", 2, 146, 150, 8},
      {ControlKind::kStatic, 1103, "", 154, 146, 44, 8},
      {ControlKind::kCustom, 1003, "", 16, 24, 104, 90, ui::kBorder | ui::kTabStop | ui::kHidden, 0, 0, "HerdGrid"},
  };
  t.ScreenSets(1102, {ui::FixedText("Udf\xC3\xB8rt 999 af 999 dyr"), ui::FixedText("Done 999 of 999 animals")});
  return t;
}

}  // namespace veltrano::trugo::templates
