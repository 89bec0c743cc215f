// Template 121: the synchronisation screen.
#include "handheld/resources/dialogs/sync_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate Sync() {
  using ui::ControlKind;
  namespace ids = sync::sync_ids;
  // These are the four address parts, the port and the timeout. The address parts are 22 wide and
  // 24 apart from x 38, so the fourth ends at 132.
  constexpr std::uint32_t kField = ui::kBorder | ui::kTabStop | ui::kNumber | ui::kAutoHScroll;
  ui::DialogTemplate t;
  t.id = 121;
  t.caption = "VeltSync";
  // As wide as the screen, so that the job list shows its columns whole.
  t.cx = 200;
  // With this height the job list runs from y 76 to 168, inside the 170 height.
  t.cy = 170;
  // The address list is wide enough for the longest dotted address.
  t.controls = {
      {ControlKind::kStatic, -1, "IP:", 2, 4, 14, 8},
      {ControlKind::kComboBox, ids::kOwnAddresses, "", 16, 2, 78, 60, ui::kDisabled | ui::kVScroll},
      {ControlKind::kStatic, -1, "PDA:", 96, 4, 18, 8},
      {ControlKind::kEdit, ids::kDeviceName, "", 114, 2, 44, 12, ui::kBorder | ui::kDisabled | ui::kAutoHScroll},
      {ControlKind::kStatic, -1, "VeltSync", 2, 20, 34, 8},
      {ControlKind::kEdit, ids::kAddress[0], "", 38, 18, 22, 12, kField},
      {ControlKind::kEdit, ids::kAddress[1], "", 62, 18, 22, 12, kField},
      {ControlKind::kEdit, ids::kAddress[2], "", 86, 18, 22, 12, kField},
      {ControlKind::kEdit, ids::kAddress[3], "", 110, 18, 22, 12, kField},
      {ControlKind::kStatic, -1, "Port", 2, 36, 34, 8},
      {ControlKind::kEdit, ids::kPort, "", 38, 34, 34, 12, kField},
      {ControlKind::kStatic, -1, "Timeout", 78, 36, 30, 8},
      {ControlKind::kEdit, ids::kTimeout, "", 110, 34, 22, 12, kField},
      {ControlKind::kButton, ids::kTest, "Test", 2, 50, 44, 14, ui::kHidden | ui::kTabStop},
      {ControlKind::kButton, ids::kLoad, "Load", 50, 50, 44, 14, ui::kHidden | ui::kTabStop},
      {ControlKind::kButton, ids::kOk, "OK", 114, 50, 44, 14, ui::kDefault | ui::kTabStop},
      {ControlKind::kProgress, ids::kProgress, "", 2, 67, 156, 6, ui::kHidden},
      {ControlKind::kCustom, ids::kJobList, "", 0, 76, 200, 92, ui::kBorder, 0, 0, "HerdGrid"},
  };
  // Besides their template captions, Test and Load get rows from text tables 2 and 1.
  t.ScreenSets(ids::kTest, {ui::TableRow(2, 33)});
  t.ScreenSets(ids::kLoad, {ui::TableRow(1, 23)});
  // The widest values the fields and the address list show.
  t.ScreenSets(ids::kOwnAddresses, {ui::FixedText("255.255.255.255")});
  // Each of the four address fields is sized against 255, the largest value of one dotted part.
  for (int id : ids::kAddress) t.ScreenSets(id, {ui::FixedText("255")});
  // 65535 is the largest port number.
  t.ScreenSets(ids::kPort, {ui::FixedText("65535")});
  t.ScreenSets(ids::kTimeout, {ui::FixedText("99")});
  return t;
}

}  // namespace veltrano::trugo::templates
