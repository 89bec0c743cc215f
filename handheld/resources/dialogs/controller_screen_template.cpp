// Template 124: the controller text display, the DM5020 front panel in a grid.
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

namespace ids = feeding_ids;
using ui::ControlKind;

ui::DialogTemplate ControllerScreen() {
  ui::DialogTemplate t;
  // Must equal kControllerScreenTemplate, the number under which the map registers it.
  t.id = 124;
  t.caption = "Dialog";
  t.cx = 200;
  t.cy = 178;
  // In dialog units. The grid spans the full 200 width from y 15 to 115, and the pause row and the
  // OK button sit below it.
  t.controls = {
      {ControlKind::kStatic, ids::kMixerLabel, "", 2, 3, 50, 9},
      {ControlKind::kComboBox, ids::kMixerCombo, "", 54, 1, 30, 80, ui::kTabStop | ui::kVScroll},
      {ControlKind::kEdit, ids::kTypedValue, "", 150, 1, 46, 12, ui::kBorder | ui::kTabStop | ui::kAutoHScroll, 0, 10},
      {ControlKind::kCustom, ids::kGrid, "", 0, 15, 200, 100, ui::kBorder | ui::kTabStop, 0, 0, "HerdGrid"},
      {ControlKind::kStatic, ids::kPauseLabel, "", 2, 121, 44, 9},
      {ControlKind::kEdit, ids::kPause, "", 48, 119, 30, 12, ui::kBorder | ui::kTabStop | ui::kNumber, 0, 3},
      {ControlKind::kButton, 1, "OK", 150, 118, 46, 14, ui::kDefault | ui::kTabStop},
  };
  // The pause label's text comes from text table 6, row 157 while the screen runs, so the layout
  // test checks it in every language.
  t.ScreenSets(ids::kPauseLabel, {ui::TableRow(6, 157)});
  t.ScreenSetsTitle(BarnCaptions());  // the barn's caption in the navigation bar
  return t;
}

}  // namespace veltrano::trugo::templates
