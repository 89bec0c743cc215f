// Template 107: the reader set-up: the Bluetooth device, the tag reader's
// type, port, autostart and turn-off time, and the I/O device and its port.
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

// Builds the reader set-up dialog anew on each call. Controls with id -1 are fixed labels; the
// others are the fields the screen fills and reads.
ui::DialogTemplate ReaderSetup() {
  using ui::ControlKind;
  // Shared style of the two port fields and the turn-off field: bordered, reachable by tab, and
  // scrolling sideways as typing passes the edge.
  constexpr std::uint32_t kField = ui::kBorder | ui::kTabStop | ui::kAutoHScroll;
  ui::DialogTemplate t;
  t.id = 107;
  t.caption = "Setup";
  t.cx = 200;
  t.cy = 150;
  // The port fields take up to 7 characters and field 1007 two digits. The bottom buttons are 60
  // wide at x 20 and 120, leaving 20 units on each side of the 200-unit width. The I/O combo has
  // no scroll bar, unlike the other two.
  t.controls = {
      {ControlKind::kGroupBox, -1, "BlueTooth", 2, 2, 196, 32},
      {ControlKind::kComboBox, 1003, "", 8, 14, 184, 80, ui::kTabStop | ui::kVScroll},
      {ControlKind::kStatic, -1, "Reader", 4, 42, 40, 8},
      {ControlKind::kStatic, -1, "Type", 4, 56, 40, 8},
      {ControlKind::kComboBox, 1035, "", 46, 54, 70, 100, ui::kTabStop | ui::kVScroll},
      {ControlKind::kStatic, -1, "Port", 122, 56, 24, 8},
      {ControlKind::kEdit, 1004, "", 148, 54, 48, 12, kField, 0, 7},
      {ControlKind::kCheckBox, 1000, "", 46, 72, 70, 10, ui::kTabStop},
      {ControlKind::kStatic, 1101, "", 122, 73, 40, 8},
      {ControlKind::kEdit, 1007, "", 166, 71, 30, 12, kField | ui::kNumber, 0, 2},
      {ControlKind::kStatic, -1, "I/O", 4, 92, 40, 8},
      {ControlKind::kComboBox, 1005, "", 46, 90, 70, 60, ui::kTabStop},
      {ControlKind::kStatic, -1, "Port", 122, 92, 24, 8},
      {ControlKind::kEdit, 1006, "", 148, 90, 48, 12, kField, 0, 7},
      {ControlKind::kButton, 1013, "", 20, 124, 60, 16, ui::kTabStop},
      {ControlKind::kButton, 1, "OK", 120, 124, 60, 16, ui::kDefault | ui::kTabStop},
  };
  // Button 1013, check box 1000 and label 1101 have empty template text; they get rows 33 to 35 of
  // text table 2 at run time.
  t.ScreenSets(1013, {ui::TableRow(2, 33)});
  t.ScreenSets(1000, {ui::TableRow(2, 34)});
  t.ScreenSets(1101, {ui::TableRow(2, 35)});
  // These fixed texts are the widest entries each combo box must show.
  t.ScreenSets(1035, {ui::FixedText("15 Digits")});
  t.ScreenSets(1005, {ui::FixedText("Tarq7Pnet")});
  t.ScreenSets(1003, {ui::FixedText("MultiReader (00:11:22:AA:BB:CC)")});
  return t;
}

}  // namespace veltrano::trugo::templates
