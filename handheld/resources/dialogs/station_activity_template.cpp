// Template 127: station activity.
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

namespace ids = feeding_ids;
using ui::ControlKind;

ui::DialogTemplate StationActivity() {
  ui::DialogTemplate t;
  t.id = 127;
  t.caption = "Dialog";
  t.cx = 200;
  t.cy = 178;
  // The three HoldPicture controls share one rectangle and all start hidden, so the screen shows
  // one only by unhiding it; the seconds field sits to their right.
  t.controls = {
      {ControlKind::kStatic, ids::kStationLabel, "", 4, 5, 36, 9},
      {ControlKind::kComboBox, ids::kStationCombo, "", 42, 3, 36, 80, ui::kTabStop | ui::kVScroll},
      {ControlKind::kButton, ids::kMonitorButton, "Monitor", 146, 3, 50, 13, ui::kTabStop},
      {ControlKind::kCustom, ids::kFaultPicture, "", 4, 20, 40, 22, ui::kHidden, 0, 0, "HoldPicture"},
      {ControlKind::kCustom, ids::kEmptyPicture, "", 4, 20, 40, 22, ui::kHidden, 0, 0, "HoldPicture"},
      {ControlKind::kCustom, ids::kSowPicture, "", 4, 20, 40, 22, ui::kHidden, 0, 0, "HoldPicture"},
      {ControlKind::kEdit, ids::kSeconds, "", 50, 26, 40, 12, ui::kBorder | ui::kReadOnly | ui::kAlignRight},
  };
  // The field ids are listed in display order. The labels need no list because they take
  // consecutive ids from kFirstFieldLabel.
  const int edits[6] = {ids::kSowNumber, ids::kTransponder, ids::kRation, ids::kRest, ids::kMinutesEmpty,
                        ids::kStatusText};
  for (int k = 0; k < 6; ++k) {
    // Rows lie 16 pixels apart from y 50, so the sixth (k = 5) is at 130 and ends at 142.
    const int y = 50 + 16 * k;
    t.controls.push_back({ControlKind::kStatic, ids::kFirstFieldLabel + k, "", 4, y + 2, 70, 9});
    // The last field, the status text, is 118 wide and left-aligned, while the other five are 70
    // wide and right-aligned.
    t.controls.push_back({ControlKind::kEdit, edits[k], "", 78, y, k == 5 ? 118 : 70, 12,
                          ui::kBorder | ui::kReadOnly | (k == 5 ? 0u : ui::kAlignRight)});
  }
  t.ScreenSetsTitle(BarnCaptions());  // the barn's caption in the navigation bar
  return t;
}

}  // namespace veltrano::trugo::templates
