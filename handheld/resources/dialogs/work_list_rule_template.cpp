// Template 136: the work-list rule editor.
#include "handheld/resources/dialogs/templates.h"
#include "handheld/resources/dialogs/work_list_ids.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate WorkListRule() {
  using ui::ControlKind;
  namespace ids = work_list_ids;
  // The day fields add kNumber with a limit of 5, the name takes up to 20 characters and the
  // next-day field 6.
  constexpr std::uint32_t kField = ui::kBorder | ui::kTabStop | ui::kAutoHScroll;
  // The combo boxes use this style, and the height given with each combo below is its dropped
  // list.
  constexpr std::uint32_t kList = ui::kTabStop | ui::kVScroll;
  ui::DialogTemplate t;
  t.id = 136;
  t.caption = "Arbejdsliste";
  t.cx = 200;
  t.cy = 176;
  // Label and field rows lie 16 pixels apart from y 18, with labels 2 lower than their fields. OK
  // starts hidden and has no tab stop.
  t.controls = {
      {ControlKind::kComboBox, ids::kListChooser, "", 2, 2, 76, 70, kList},
      {ControlKind::kStatic, ids::kNameLabel, "", 2, 20, 44, 8},
      {ControlKind::kEdit, ids::kName, "", 48, 18, 118, 12, kField, 0, 20},
      {ControlKind::kSpin, ids::kSpin, "", 168, 18, 12, 12},
      {ControlKind::kStatic, ids::kLitterLabel, "", 2, 36, 44, 8},
      {ControlKind::kComboBox, ids::kLitter, "", 48, 34, 66, 70, kList},
      {ControlKind::kStatic, ids::kIntervalLabel, "", 2, 52, 44, 8},
      {ControlKind::kEdit, ids::kDaysFrom, "", 48, 50, 30, 12, kField | ui::kNumber, 0, 5},
      {ControlKind::kEdit, ids::kDaysTo, "", 82, 50, 30, 12, kField | ui::kNumber, 0, 5},
      {ControlKind::kStatic, ids::kAtWeekdayLabel, "", 114, 52, 30, 8},
      {ControlKind::kComboBox, ids::kAtWeekday, "", 145, 50, 53, 90, kList},
      {ControlKind::kStatic, ids::kActionLabel, "", 2, 68, 44, 8},
      {ControlKind::kComboBox, ids::kAction, "", 48, 66, 148, 90, kList},
      {ControlKind::kStatic, ids::kRepeatLabel, "", 2, 84, 44, 8},
      {ControlKind::kComboBox, ids::kRepeat, "", 48, 82, 60, 60, kList},
      {ControlKind::kComboBox, ids::kReader, "", 112, 82, 84, 40, kList},
      {ControlKind::kGroupBox, ids::kWeekdayGroup, "Ugedage", 2, 98, 196, 40},
      {ControlKind::kStatic, ids::kNextDayLabel, "", 2, 146, 58, 8},
      {ControlKind::kEdit, ids::kNextDay, "", 62, 144, 40, 12, kField, 0, 6},
      {ControlKind::kButton, 1, "OK", 140, 158, 50, 14, ui::kHidden | ui::kDefault},
  };
  // There are seven columns, 27 wide, from x 6, so for i = 6 the column spans 168 to 195, inside
  // the group box at 2 to 198. Boxes at y 110 and labels at 122 end at 130, inside the group's 98
  // to 138.
  for (int i = 0; i < 7; ++i) {
    const int x = 6 + i * 27;
    t.controls.push_back({ControlKind::kCheckBox, ids::kWeekdayBoxes[i], "", x + 6, 110, 12, 10, ui::kTabStop});
    t.controls.push_back({ControlKind::kStatic, ids::kWeekdayLabels[i], "", x, 122, 27, 8, ui::kAlignCenter});
    // The weekday labels take rows 11 to 17 of text table 2, in the same order as kWeekdayBoxes.
    t.ScreenSets(ids::kWeekdayLabels[i], {ui::TableRow(2, 11 + i)});
  }
  // The chooser gets four rows, 1 to 4, of text table 4.
  t.ScreenSets(ids::kListChooser, {ui::TableRow(4, 1), ui::TableRow(4, 2), ui::TableRow(4, 3), ui::TableRow(4, 4)});
  t.ScreenSets(ids::kNameLabel, {ui::TableRow(2, 5)});
  t.ScreenSets(ids::kName, {ui::TableRow(1, 11)});
  t.ScreenSets(ids::kLitterLabel, {ui::TableRow(2, 20)});
  // Row 0 of table 2 comes first both here and in the action list.
  t.ScreenSets(ids::kLitter, {ui::TableRow(2, 0), ui::TableRow(2, 21), ui::TableRow(2, 22), ui::TableRow(2, 23),
                              ui::TableRow(2, 24)});
  t.ScreenSets(ids::kIntervalLabel, {ui::TableRow(2, 7)});
  t.ScreenSets(ids::kAtWeekdayLabel, {ui::TableRow(2, 25)});
  // Row 26 comes first, then rows 11 and 17, the same rows as the first and last weekday labels.
  t.ScreenSets(ids::kAtWeekday, {ui::TableRow(2, 26), ui::TableRow(2, 11), ui::TableRow(2, 17)});
  t.ScreenSets(ids::kActionLabel, {ui::TableRow(2, 19)});
  t.ScreenSets(ids::kAction, {ui::TableRow(2, 0), ui::TableRow(2, 8), ui::TableRow(1, 12)});
  t.ScreenSets(ids::kRepeatLabel, {ui::TableRow(2, 9)});
  t.ScreenSets(ids::kRepeat, {ui::TableRow(2, 42), ui::TableRow(2, 43), ui::TableRow(2, 44)});
  // The reader list gets two fixed texts, one of them a run of dashes, to size against.
  t.ScreenSets(ids::kReader, {ui::FixedText("- - - - - -"), ui::FixedText("MultiReader")});
  t.ScreenSets(ids::kWeekdayGroup, {ui::TableRow(2, 10)});
  t.ScreenSets(ids::kNextDayLabel, {ui::TableRow(2, 18)});
  // The sample is a six-digit day text, as the sow card uses for its day fields, matching this
  // field's limit of 6.
  t.ScreenSets(ids::kNextDay, {ui::FixedText("311299")});
  return t;
}

}  // namespace veltrano::trugo::templates
