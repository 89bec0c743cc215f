// Template 112: the gilt card. Master data at the top, status and order,
// the station fields, and the list of events or visits below.
#include "handheld/resources/dialogs/gilt_card_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

// Builds the gilt card anew on each call. The controls fall into rows of headings over fields, and
// the event or visit grid takes the rest of the height.
ui::DialogTemplate GiltCard() {
  using ui::ControlKind;
  namespace id = gilt_card_ids;
  // kEdit marks fields the user types into. kShown marks bordered read-only fields without a tab
  // stop, so the focus skips them.
  constexpr auto kEdit = ui::kBorder | ui::kTabStop | ui::kAutoHScroll;
  constexpr auto kShown = ui::kBorder | ui::kReadOnly;
  ui::DialogTemplate t;
  t.id = 112;
  t.caption = "Polte";
  // The rows stack down the 178-unit height: headings at y 16, 36 and 68 over fields at y 24, 44
  // and 76, and the order line at y 56. The grid starts at y 99 and is 79 units tall, so it ends
  // exactly at 178.
  t.cx = 200;
  t.cy = 178;
  // OK is hidden but stays the default button. The number after the flags' 0 matches each field's
  // character count: 11 for the id, 4 for the pen, 15 for the transponder, 2 for the station. The
  // spin at x 52 starts right where the 50-unit id field ends. The station cover spans y 66 to 88,
  // over both the station headings and fields, and the place button lies inside it.
  t.controls = {
      {ControlKind::kButton, 1, "OK", 150, 160, 44, 14, ui::kHidden | ui::kDefault},
      {ControlKind::kStatic, 1101, "DyrId", 2, 16, 52, 8},
      {ControlKind::kStatic, 1102, "Sti", 62, 16, 25, 8},
      {ControlKind::kStatic, 1108, "Trans.", 88, 16, 52, 8},
      {ControlKind::kStatic, 1103, "F\xC3\xB8" "dt", 142, 16, 30, 8},
      {ControlKind::kStatic, 1104, "Alder", 174, 16, 26, 8},
      // The id field shows an 11-character id whole; the transponder field
      // gives it the room.
      {ControlKind::kEdit, id::kDyrId, "", 2, 24, 50, 10, kEdit, 0, 11},
      {ControlKind::kSpin, id::kSpin, "", 52, 24, 8, 10},
      {ControlKind::kEdit, id::kPen, "", 62, 24, 24, 10, kEdit, 0, 4},
      {ControlKind::kEdit, id::kTransponder, "", 88, 24, 52, 10, kEdit, 0, 15},
      {ControlKind::kEdit, id::kBirthDay, "", 142, 24, 30, 10, kShown},
      {ControlKind::kEdit, id::kAge, "", 174, 24, 24, 10, kShown},
      {ControlKind::kStatic, 1105, "Race", 2, 36, 28, 8},
      {ControlKind::kStatic, 1106, "K\xC3\xB8n", 31, 36, 24, 8},
      {ControlKind::kStatic, id::kIndexHeading, "Index", 56, 36, 24, 8, ui::kAlignCenter},
      {ControlKind::kStatic, 1109, "Moder", 81, 36, 26, 8},
      {ControlKind::kStatic, 1110, "Fader", 108, 36, 26, 8},
      {ControlKind::kStatic, 1111, "Status", 135, 36, 63, 8},
      {ControlKind::kEdit, id::kBreed, "", 2, 44, 28, 10, kShown},
      {ControlKind::kEdit, id::kSex, "", 31, 44, 24, 10, kShown},
      {ControlKind::kEdit, id::kFirstCard, "", 56, 44, 24, 10, kShown},
      {ControlKind::kEdit, id::kMother, "", 81, 44, 26, 10, kShown},
      {ControlKind::kEdit, id::kFather, "", 108, 44, 26, 10, kShown},
      {ControlKind::kComboBox, id::kStatus, "", 135, 44, 63, 60, ui::kTabStop | ui::kVScroll},
      {ControlKind::kEdit, id::kOrder, "", 2, 56, 132, 10, kShown},
      {ControlKind::kStatic, id::kDayHeading, "Dato", 136, 57, 23, 8},
      {ControlKind::kEdit, id::kStatusDay, "", 160, 56, 38, 10, kEdit, 0, 6},
      {ControlKind::kStatic, 1112, "Sy.", 2, 68, 14, 8},
      {ControlKind::kStatic, 1113, "St.", 17, 68, 16, 8},
      {ControlKind::kStatic, 1114, "Cyk.", 34, 68, 24, 8},
      {ControlKind::kStatic, 1115, "Fp", 59, 68, 12, 8},
      {ControlKind::kStatic, 1116, "Afv", 72, 68, 20, 8},
      {ControlKind::kStatic, 1117, "FEs", 93, 68, 22, 8},
      {ControlKind::kStatic, id::kRestHeading, "Rest", 116, 68, 28, 8},
      {ControlKind::kStatic, 1119, "Br.", 145, 68, 28, 8},
      {ControlKind::kStatic, 1120, "U", 174, 68, 12, 8},
      {ControlKind::kCheckBox, id::kStationCheck, "", 4, 76, 10, 10, ui::kTabStop},
      {ControlKind::kEdit, id::kStation, "", 17, 76, 16, 10, kEdit | ui::kNumber, 0, 2},
      {ControlKind::kEdit, id::kCurveDay, "", 34, 76, 24, 10, kShown},
      {ControlKind::kEdit, id::kPlan, "", 59, 76, 12, 10, kEdit | ui::kNumber, 0, 1},
      {ControlKind::kEdit, id::kDeviation, "", 72, 76, 20, 10, kEdit, 0, 3},
      {ControlKind::kEdit, id::kRation, "", 93, 76, 22, 10, kEdit, 0, 4},
      {ControlKind::kEdit, id::kRest, "", 116, 76, 28, 10, kShown},
      {ControlKind::kEdit, id::kHeat, "", 145, 76, 28, 10, kShown},
      {ControlKind::kEdit, id::kOutMark, "", 174, 76, 12, 10, kEdit, 0, 1},
      // The blank panel over the station fields of a gilt without a place,
      // and the button that gives it one, above the panel.
      {ControlKind::kStatic, id::kStationCover, "", 0, 66, 188, 22, ui::kHidden},
      {ControlKind::kButton, id::kGiveStationPlace, "Inds\xC3\xA6t", 4, 70, 60, 14, ui::kHidden | ui::kTabStop},
      {ControlKind::kCheckBox, id::kAssignTags, "Inds\xC3\xA6t", 2, 88, 90, 10, ui::kTabStop},
      {ControlKind::kCustom, id::kList, "", 0, 99, 200, 79, ui::kBorder | ui::kTabStop, 0, 0, "HerdGrid"},
  };
  // Each heading static, numbered 1101 to 1121, gets a row of text table 6 as its run-time text.
  // That row replaces the short heading written in the template.
  t.ScreenSets(1101, {ui::TableRow(6, 15)});
  // An id of 11 characters sets the width the id field must show whole.
  t.ScreenSets(id::kDyrId, {ui::FixedText("DK120010126")});
  t.ScreenSets(1102, {ui::TableRow(6, 116)});
  t.ScreenSets(1103, {ui::TableRow(6, 13)});
  t.ScreenSets(1104, {ui::TableRow(6, 82)});
  t.ScreenSets(1105, {ui::TableRow(6, 14)});
  t.ScreenSets(1106, {ui::TableRow(6, 83)});
  // The index heading is centred, so its run-time text stays over the middle of the 24-unit field
  // below it.
  t.ScreenSets(id::kIndexHeading, {ui::TableRow(6, 16)});
  t.ScreenSets(1108, {ui::TableRow(6, 67)});
  t.ScreenSets(1109, {ui::TableRow(6, 86)});
  t.ScreenSets(1110, {ui::TableRow(6, 87)});
  t.ScreenSets(1111, {ui::TableRow(6, 88)});
  t.ScreenSets(1112, {ui::TableRow(6, 73)});
  t.ScreenSets(1113, {ui::TableRow(6, 74)});
  t.ScreenSets(1114, {ui::TableRow(6, 47)});
  t.ScreenSets(1115, {ui::TableRow(6, 75)});
  t.ScreenSets(1116, {ui::TableRow(6, 49)});
  t.ScreenSets(1117, {ui::TableRow(6, 48)});
  t.ScreenSets(id::kRestHeading, {ui::TableRow(6, 78)});
  t.ScreenSets(1119, {ui::TableRow(6, 79)});
  t.ScreenSets(1120, {ui::TableRow(6, 76)});
  // The date heading sits at y 57, one unit below the order line's y 56, and ends at x 159, one
  // unit before the status-day field starts at x 160.
  t.ScreenSets(id::kDayHeading, {ui::TableRow(6, 12)});
  // The sex field lists two rows of table 6, one for each value it can show.
  t.ScreenSets(id::kSex, {ui::TableRow(6, 84), ui::TableRow(6, 85)});
  // The status combo's seven rows are the entries it can list, in the order given here, starting
  // with row 6.
  t.ScreenSets(id::kStatus, {ui::TableRow(6, 6), ui::TableRow(6, 3), ui::TableRow(6, 5), ui::TableRow(6, 7),
                             ui::TableRow(6, 8), ui::TableRow(6, 10), ui::TableRow(6, 11)});
  // The place button and the tags check box both take row 26 of table 1 as their run-time text,
  // matching their shared template text.
  t.ScreenSets(id::kGiveStationPlace, {ui::TableRow(1, 26)});
  t.ScreenSets(id::kAssignTags, {ui::TableRow(1, 26)});
  // The ScreenSets calls must follow the controls list, since each one names a control by its id.
  return t;
}

}  // namespace veltrano::trugo::templates
