// Template 133: the climate view.
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

namespace ids = feeding_ids;
using ui::ControlKind;

ui::DialogTemplate Climate() {
  ui::DialogTemplate t;
  t.id = 133;
  t.caption = "Dialog";
  t.cx = 200;
  t.cy = 178;
  // The view combo takes the command bar's place at the top; the compass
  // and its label are placed in pixels by the screen.
  t.controls = {
      {ControlKind::kComboBox, ids::kViewCombo, "", 0, 1, 75, 80, ui::kTabStop | ui::kVScroll},
      {ControlKind::kEdit, ids::kOutdoor, "", 0, 15, 72, 12, ui::kBorder | ui::kReadOnly},
      {ControlKind::kEdit, ids::kWind, "", 78, 15, 70, 12, ui::kBorder | ui::kReadOnly},
      {ControlKind::kBitmap, ids::kCompass, "", 167, 7, 18, 15, 0, 172},
      {ControlKind::kStatic, ids::kWindLabel, "", 150, 1, 16, 8, ui::kAlignCenter},
      {ControlKind::kCustom, ids::kGrid, "", 0, 28, 200, 100, ui::kBorder | ui::kTabStop, 0, 0, "HerdGrid"},
  };
  t.ScreenSets(ids::kViewCombo, {ui::TableRow(4, 0), ui::FixedText("Overbrusning"), ui::FixedText("Iblødsætning")});
  t.ScreenSets(ids::kOutdoor, {ui::FixedText("Udetemp -22.5 °C")});
  t.ScreenSets(ids::kWind, {ui::FixedText("Vind 22.5 m/s")});
  t.ScreenSets(ids::kWindLabel, {ui::FixedText("NØ"), ui::FixedText("NV")});
  t.ScreenSetsTitle(BarnCaptions());  // the barn's caption in the navigation bar
  return t;
}

}  // namespace veltrano::trugo::templates
