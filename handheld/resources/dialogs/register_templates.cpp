// Templates of the register screens: orders (111), the animals of an order
// (113), test batches (115), gilt numbering (116), batch identity (119),
// young stock (131) and its treatments (132). The grids are placed by the
// screens when they are sized; screens with a command bar keep its 24
// pixels free at the top.
#include "handheld/resources/dialogs/register_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

namespace {

using ui::ControlKind;
namespace reg_ids = register_ids;

// Every grid here has a border and a tab stop; Grid adds further style bits through its last
// argument, such as kHidden for a grid that starts out invisible.
constexpr std::uint32_t kGridStyle = ui::kBorder | ui::kTabStop;
// This is the width of every register screen except BatchIdentity, which sets its own 130, and
// each grid spans it fully from x 0.
constexpr int kWidth = 196;

// Builds a custom control of class HerdGrid at height y and cy high, always full width.
ui::ControlTemplate Grid(int id, int y, int cy, std::uint32_t more = 0) {
  return {ControlKind::kCustom, id, "", 0, y, kWidth, cy, kGridStyle | more, 0, 0, "HerdGrid"};
}

// The OK button takes id 1 and is centred on the 196 width: (196 - 50) / 2 = 73.
ui::ControlTemplate Ok(int y) { return {ControlKind::kButton, 1, "OK", 73, y, 50, 13, ui::kDefault | ui::kTabStop}; }

}  // namespace

ui::DialogTemplate Orders() {
  ui::DialogTemplate t;
  t.id = 111;
  t.caption = "Bestillinger";
  t.cx = kWidth;
  t.cy = 164;
  // The grid fills y 0 to 128 and the info text 130 to 146, and OK at 148 ends at 161, inside the
  // 164 height.
  t.controls = {Grid(reg_ids::kGrid, 0, 128), {ControlKind::kStatic, reg_ids::kInfo1, "", 2, 130, 192, 16}, Ok(148)};
  // The info line gets a fixed sample text to size against.
  t.ScreenSets(reg_ids::kInfo1, {ui::FixedText("Hansen & Co Andelsselskab A/S Nord")});
  return t;
}

ui::DialogTemplate OrderAnimals() {
  ui::DialogTemplate t;
  t.id = 113;
  t.caption = "Dyr til Bestilling";
  t.cx = kWidth;
  t.cy = 176;
  // The hidden second grid lies over the right part of the main grid. The four info lines sit 8
  // pixels apart, and the last is only 140 wide so that it ends at 142, clear of the OK button at
  // x 148.
  t.controls = {
      Grid(reg_ids::kGrid, 16, 106),
      {ControlKind::kCustom, reg_ids::kSecondGrid, "", 110, 20, 70, 96, kGridStyle | ui::kHidden, 0, 0, "HerdGrid"},
      {ControlKind::kEdit, reg_ids::kCounts, "", 2, 124, 140, 11, ui::kBorder | ui::kReadOnly | ui::kTabStop},
      {ControlKind::kStatic, reg_ids::kInfo1, "", 2, 137, 192, 8},
      {ControlKind::kStatic, reg_ids::kInfo2, "", 2, 145, 192, 8},
      {ControlKind::kStatic, reg_ids::kInfo3, "", 2, 153, 192, 8},
      {ControlKind::kStatic, reg_ids::kInfo4, "", 2, 161, 140, 8},
      {ControlKind::kButton, 1, "OK", 148, 160, 46, 13, ui::kDefault | ui::kTabStop},
  };
  // ScreenSets is called for the counts field once with row 24 and once with row 25 of text table
  // 3.
  for (int row : {24, 25}) t.ScreenSets(reg_ids::kCounts, {ui::TableRow(3, row)});
  return t;
}

ui::DialogTemplate TestBatch() {
  ui::DialogTemplate t;
  t.id = 115;
  t.caption = "Afpr\xc3\xb8vning";
  t.cx = kWidth;
  t.cy = 164;
  // Both grids take the same rectangle, and the second starts hidden, so only the first shows when
  // the screen opens.
  t.controls = {Grid(reg_ids::kGrid, 16, 126), Grid(reg_ids::kSecondGrid, 16, 126, ui::kHidden), Ok(148)};
  return t;
}

ui::DialogTemplate GiltNumbering() {
  ui::DialogTemplate t;
  t.id = 116;
  t.caption = "Nummerering";
  t.cx = kWidth;
  t.cy = 164;
  // The grid runs from y 16 to 142, above OK at 148.
  t.controls = {Grid(reg_ids::kGrid, 16, 126), Ok(148)};
  return t;
}

ui::DialogTemplate BatchIdentity() {
  ui::DialogTemplate t;
  t.id = 119;
  t.caption = "HoldId";
  t.cx = 130;
  t.cy = 108;
  // Each edit below also gets a limit of 3.
  constexpr std::uint32_t kField = ui::kBorder | ui::kTabStop | ui::kAutoHScroll;
  const int edits[5] = {reg_ids::kYear, reg_ids::kFarm, reg_ids::kBarn, reg_ids::kPen, reg_ids::kRound};
  const int labels[5] = {reg_ids::kYearLabel, reg_ids::kFarmLabel, reg_ids::kBarnLabel, reg_ids::kPenLabel, reg_ids::kRoundLabel};
  // These rows of text table 6 match the labels by index, as the edits do.
  const int rows[5] = {113, 114, 115, 116, 117};
  // Each pass puts one label and edit pair 16 pixels below the last; the label sits 2 lower so its
  // 8-pixel text lines up in the 12-pixel edit. For i = 4 the label is at 70 and the edit at 68,
  // ending at 80, before the buttons at 88.
  for (int i = 0; i < 5; ++i) {
    t.controls.push_back({ControlKind::kStatic, labels[i], "", 4, 6 + 16 * i, 70, 8});
    t.controls.push_back({ControlKind::kEdit, edits[i], "", 78, 4 + 16 * i, 46, 12, kField | ui::kNumber, 0, 3});
    t.ScreenSets(labels[i], {ui::TableRow(6, rows[i])});
  }
  // OK (1) and Cancel (2) share the 130 width, at 8 to 58 and 72 to 122.
  t.controls.push_back({ControlKind::kButton, 1, "OK", 8, 88, 50, 14, ui::kDefault | ui::kTabStop});
  t.controls.push_back({ControlKind::kButton, 2, "Cancel", 72, 88, 50, 14, ui::kTabStop});
  return t;
}

ui::DialogTemplate YoungStock() {
  ui::DialogTemplate t;
  t.id = 131;
  t.caption = "Ungdyr";
  t.cx = kWidth;
  t.cy = 176;
  // The filter row is at y 17, the grid runs from 31 to 155, and OK at 160 ends at 173, inside the
  // 176 height.
  t.controls = {
      {ControlKind::kStatic, reg_ids::kPenFilterLabel, "", 2, 19, 50, 8},
      {ControlKind::kEdit, reg_ids::kPenFilter, "", 54, 17, 36, 12, ui::kBorder | ui::kTabStop | ui::kAutoHScroll, 0, 4},
      {ControlKind::kButton, reg_ids::kWorkList, "", 100, 17, 94, 12, ui::kTabStop},
      Grid(reg_ids::kGrid, 31, 124),
      Ok(160),
  };
  // This is the same text row as the sow card's pen label.
  t.ScreenSets(reg_ids::kPenFilterLabel, {ui::TableRow(6, 37)});
  t.ScreenSets(reg_ids::kWorkList, {ui::TableRow(1, 6)});
  return t;
}

ui::DialogTemplate YoungStockTreatment() {
  ui::DialogTemplate t;
  t.id = 132;
  t.caption = "Behandlinger";
  t.cx = kWidth;
  t.cy = 164;
  // The grid runs from y 16 to 144, just above OK at 148.
  t.controls = {Grid(reg_ids::kGrid, 16, 128), Ok(148)};
  return t;
}

}  // namespace veltrano::trugo::templates
