// Template 108: the reader test: the reader's state, light pattern and last
// tag; the I/O device's state, light, counter and last line.
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

// Builds the reader test dialog anew on each call: two group boxes of status fields, then the
// counter row with its buttons. A grid runs from y 66 to 169 of the 170-unit height.
ui::DialogTemplate ReaderTest() {
  using ui::ControlKind;
  // Status fields are bordered and read-only, with no tab stop, so the focus passes over them.
  constexpr std::uint32_t kShown = ui::kBorder | ui::kReadOnly;
  ui::DialogTemplate t;
  t.id = 108;
  t.caption = "BlueTooth test";
  t.cx = 200;
  t.cy = 170;
  t.controls = {
      {ControlKind::kGroupBox, -1, "IsoReader", 2, 0, 196, 26},
      {ControlKind::kEdit, 1004, "", 6, 10, 90, 12, kShown},
      {ControlKind::kStatic, -1, "Select", 102, 12, 26, 8},
      {ControlKind::kComboBox, 1003, "", 130, 10, 64, 90, ui::kTabStop | ui::kVScroll},
      {ControlKind::kGroupBox, 1099, "I/O", 2, 27, 196, 24},
      {ControlKind::kEdit, 1007, "", 6, 37, 90, 12, kShown},
      {ControlKind::kCheckBox, 1000, "Light", 102, 38, 50, 10, ui::kTabStop},
      {ControlKind::kStatic, -1, "Counter:", 2, 54, 34, 8},
      {ControlKind::kEdit, 1008, "", 36, 52, 52, 12, kShown},
      {ControlKind::kButton, 1005, "Nulstil", 92, 52, 48, 12, ui::kTabStop},
      {ControlKind::kButton, 1, "OK", 146, 52, 50, 12, ui::kDefault | ui::kTabStop},
      {ControlKind::kCustom, 1002, "", 0, 66, 200, 103, ui::kBorder, 0, 0, "HerdGrid"},
  };
  // The I/O group box's caption can show either device name, so it is sized for both.
  t.ScreenSets(1099, {ui::FixedText("Tarq7Pnet"), ui::FixedText("Tarq7IO")});
  // Both state fields switch between Start and Stop.
  t.ScreenSets(1004, {ui::FixedText("Start"), ui::FixedText("Stop")});
  t.ScreenSets(1007, {ui::FixedText("Start"), ui::FixedText("Stop")});
  // 2147483647, the largest signed 32-bit value, sizes the counter field for ten digits.
  t.ScreenSets(1008, {ui::FixedText("2147483647")});
  // The mode combo holds just these two entries.
  t.ScreenSets(1003, {ui::FixedText("Normal"), ui::FixedText("Extrem")});
  return t;
}

}  // namespace veltrano::trugo::templates
