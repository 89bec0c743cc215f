// Template 130: the sow card. Two master-data lines under the command bar
// (sow number, pen, pen order; breed or farm, entry, removal), the page grid,
// the field editor over it (hidden), and the statistics at the bottom.
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate SowCard() {
  using ui::ControlKind;
  namespace ids = sow_card_ids;
  constexpr std::uint32_t kField = ui::kBorder | ui::kTabStop | ui::kAutoHScroll;
  ui::DialogTemplate t;
  t.id = 130;
  t.caption = "Sokort";
  t.cx = 200;
  t.cy = 178;
  t.controls = {
      {ControlKind::kStatic, ids::kSowNumberLabel, "", 2, 19, 29, 8},
      {ControlKind::kEdit, ids::kSowNumber, "", 32, 17, 36, 11, kField, 0, 6},
      {ControlKind::kSpin, ids::kSowSpin, "", 68, 17, 10, 11, ui::kAutoBuddy},
      {ControlKind::kStatic, ids::kPenLabel, "", 80, 19, 34, 8},
      {ControlKind::kEdit, ids::kPen, "", 115, 17, 28, 11, kField, 0, 4},
      {ControlKind::kCheckBox, ids::kPenOrder, "", 147, 17, 12, 11, ui::kTabStop},
      {ControlKind::kStatic, ids::kFarmLabel, "", 1, 31, 28, 8},
      {ControlKind::kStatic, ids::kBreed, "", 29, 31, 20, 8},
      {ControlKind::kStatic, ids::kEntryLabel, "", 50, 31, 46, 8},
      {ControlKind::kEdit, ids::kEntry, "", 96, 29, 29, 11, kField | ui::kReadOnly, 0, 6},
      {ControlKind::kStatic, ids::kRemovalLabel, "", 126, 31, 45, 8},
      {ControlKind::kEdit, ids::kRemoval, "", 171, 29, 29, 11, kField | ui::kReadOnly, 0, 6},
      {ControlKind::kCustom, ids::kEventGrid, "", 0, 40, 200, 86, ui::kTabStop, 0, 0, "HerdGrid"},
      {ControlKind::kCustom, ids::kEditorGrid, "", 0, 40, 200, 86, ui::kTabStop | ui::kHidden, 0, 0, "HerdGrid"},
      {ControlKind::kCustom, ids::kStatsGrid, "", 0, 126, 200, 52, 0, 0, 0, "HerdGrid"},
      {ControlKind::kButton, ids::kPenChanged, "", 40, 70, 120, 14, ui::kHidden},
  };
  t.ScreenSets(ids::kSowNumberLabel, {ui::TableRow(6, 42)});
  t.ScreenSets(ids::kPenLabel, {ui::TableRow(6, 37)});
  t.ScreenSets(ids::kFarmLabel, {ui::TableRow(6, 14), ui::FixedText("32767")});
  t.ScreenSets(ids::kBreed, {ui::FixedText("LYLYL")});
  t.ScreenSets(ids::kEntryLabel, {ui::TableRow(4, 1), ui::FixedText("In.=9999")});
  t.ScreenSets(ids::kRemovalLabel, {ui::TableRow(4, 5)});
  t.ScreenSets(ids::kPenChanged, {ui::TableRow(3, 7)});
  // Sow numbers, pens and day texts (DDMMYY) at their longest.
  t.ScreenSets(ids::kSowNumber, {ui::FixedText("888888")});
  t.ScreenSets(ids::kPen, {ui::FixedText("8888")});
  t.ScreenSets(ids::kEntry, {ui::FixedText("888888")});
  t.ScreenSets(ids::kRemoval, {ui::FixedText("888888")});
  return t;
}

}  // namespace veltrano::trugo::templates
