// Template 140: the language choice, a grid of flags and language codes.
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate Language() {
  using ui::ControlKind;
  ui::DialogTemplate t;
  t.id = 140;
  t.caption = "Valg sprog";
  t.cx = 200;
  t.cy = 178;
  // OK is hidden; it carries the screen's OK command, which stores the choice.
  t.controls = {
      {ControlKind::kButton, 1, "OK", 150, 160, 44, 14, ui::kHidden | ui::kDefault | ui::kTabStop},
      {ControlKind::kCustom, 1002, "", 3, 3, 195, 170, ui::kBorder | ui::kTabStop, 0, 0, "HerdGrid"},
  };
  return t;
}

}  // namespace veltrano::trugo::templates
