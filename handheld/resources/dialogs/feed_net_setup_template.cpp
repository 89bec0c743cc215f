// Template 123: a barn's network set-up: the gateway address and node, a
// test of both, the rest-feed thresholds of transponder stations and the
// display options of a DM5020.
#include "handheld/resources/dialogs/feeding_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate FeedNetSetup() {
  using ui::ControlKind;
  namespace ids = feeding_ids;
  // kField adds kNumber for the octet and node fields, which hold whole numbers only.
  constexpr std::uint32_t kField = ui::kBorder | ui::kTabStop | ui::kNumber | ui::kAutoHScroll;
  // kDecimal leaves kNumber out, so the limit fields can hold a decimal point, as in 999.9.
  constexpr std::uint32_t kDecimal = ui::kBorder | ui::kTabStop | ui::kAutoHScroll;
  ui::DialogTemplate t;
  t.id = 123;
  t.caption = "Net";
  t.cx = 160;
  t.cy = 140;
  // Statics with id -1 are fixed labels the screen never addresses. The four octet fields step by
  // 24 units, each 22 wide with a 2-unit gap: 38, 62, 86, 110. The threshold group box runs from y
  // 68 to 114, so OK at y 120 sits below it. Each threshold label stands over its field at the
  // same x, 50 and 100.
  t.controls = {
      {ControlKind::kStatic, -1, "IP:", 2, 4, 14, 8},
      {ControlKind::kComboBox, ids::kOwnAddresses, "", 16, 2, 78, 60, ui::kTabStop | ui::kVScroll},
      {ControlKind::kStatic, -1, "Gateway", 2, 20, 34, 8},
      {ControlKind::kEdit, ids::kOctets[0], "", 38, 18, 22, 12, kField},
      {ControlKind::kEdit, ids::kOctets[1], "", 62, 18, 22, 12, kField},
      {ControlKind::kEdit, ids::kOctets[2], "", 86, 18, 22, 12, kField},
      {ControlKind::kEdit, ids::kOctets[3], "", 110, 18, 22, 12, kField},
      {ControlKind::kStatic, -1, "Node", 2, 36, 34, 8},
      {ControlKind::kEdit, ids::kNode, "", 38, 34, 22, 12, kField},
      {ControlKind::kButton, ids::kTest, "Test", 110, 34, 44, 14, ui::kTabStop},
      {ControlKind::kCheckBox, ids::kBoldFont, "Bold font", 2, 54, 70, 10, ui::kTabStop},
      {ControlKind::kCheckBox, ids::kPenHalves, "Pen AB", 80, 54, 70, 10, ui::kTabStop},
      {ControlKind::kGroupBox, ids::kThresholdGroup, "Transponder", 2, 68, 154, 46},
      {ControlKind::kStatic, ids::kCurrentLabel, "", 50, 80, 46, 8},
      {ControlKind::kStatic, ids::kDayChangeLabel, "", 100, 80, 52, 8},
      {ControlKind::kStatic, ids::kRestFeedLabel, "", 6, 96, 42, 8},
      {ControlKind::kEdit, ids::kCurrentLimit, "", 50, 94, 40, 12, kDecimal},
      {ControlKind::kEdit, ids::kDayChangeLimit, "", 100, 94, 40, 12, kDecimal},
      {ControlKind::kButton, 1, "OK", 110, 120, 44, 14, ui::kDefault | ui::kTabStop},
  };
  // The group caption and the three threshold labels are empty in the template. Each gets a row of
  // text table 2 or 6 as its run-time text.
  t.ScreenSets(ids::kThresholdGroup, {ui::TableRow(2, 36)});
  t.ScreenSets(ids::kCurrentLabel, {ui::TableRow(2, 37)});
  t.ScreenSets(ids::kDayChangeLabel, {ui::TableRow(2, 38)});
  t.ScreenSets(ids::kRestFeedLabel, {ui::TableRow(6, 80)});
  // These fixed texts are the widest values the controls must show: a full dotted address in the
  // combo, three digits per octet, the node number and a limit with one decimal.
  t.ScreenSets(ids::kOwnAddresses, {ui::FixedText("255.255.255.255")});
  // Makes one call per gateway octet, each with the same three-digit text.
  for (int id : ids::kOctets) t.ScreenSets(id, {ui::FixedText("255")});
  t.ScreenSets(ids::kNode, {ui::FixedText("125")});
  t.ScreenSets(ids::kCurrentLimit, {ui::FixedText("999.9")});
  t.ScreenSets(ids::kDayChangeLimit, {ui::FixedText("999.9")});
  // The dialog is returned by value; nothing here keeps a copy between calls.
  return t;
}

}  // namespace veltrano::trugo::templates
