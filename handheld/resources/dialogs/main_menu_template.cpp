// Template 122: the main menu, a 4 x 4 grid of icon cells with a caption
// under each icon.
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

namespace {

using ui::ControlKind;
using ui::ControlTemplate;

// What a caption shows while the menu runs: a row of TextTable 1 in the
// user's language, a barn's name, or its template text.
enum class CaptionSource { kTemplate, kTableRow, kBarn };

struct Cell {
  int icon;
  int bitmap;
  int caption;
  const char* text;
  bool hidden;
  CaptionSource source;
  int row;  // kTableRow: the row of TextTable 1
};

constexpr CaptionSource kTemplate = CaptionSource::kTemplate;
constexpr CaptionSource kTableRow = CaptionSource::kTableRow;
constexpr CaptionSource kBarn = CaptionSource::kBarn;

constexpr Cell kCells[4][4] = {
    {{1051, 154, 1052, "Generelt", false, kTableRow, 0},
     {1053, 155, 1054, "Sokort", false, kTableRow, 1},
     {1055, 163, 1056, "Arbejdsliste", false, kTableRow, 6},
     {1058, 166, 1057, "Ungdyr", false, kTableRow, 2}},
    {{1060, 165, 1059, "Polte", false, kTableRow, 17},
     {1062, 167, 1061, "Arbejdsliste", false, kTableRow, 6},
     {1072, 162, 1071, "Hold", false, kTableRow, 29},
     {1074, 159, 1073, "Bestilling", false, kTableRow, 18}},
    {{1084, 151, 1083, "Stald", false, kBarn, 0},
     {1086, 151, 1085, "Stald", false, kBarn, 0},
     {1088, 151, 1087, "Stald", false, kBarn, 0},
     {1090, 151, 1089, "Stald", true, kBarn, 0}},
    {{1116, 158, 1115, "VeltSync", false, kTemplate, 0},
     {1118, 151, 1117, "Stald", true, kBarn, 0},
     {1120, 151, 1119, "Stald", true, kBarn, 0},
     {1122, 151, 1121, "Stald", true, kBarn, 0}},
};

constexpr int kIconX[4] = {12, 52, 92, 132};
constexpr int kCaptionX[4] = {0, 40, 80, 120};
constexpr int kIconY[4] = {2, 36, 70, 104};
constexpr int kCaptionY[4] = {18, 52, 86, 120};
// A caption keeps to its cell, so that it never runs into its neighbour's:
// two words that are too wide together wrap into the second line.
constexpr int kCellWidth = 40;
constexpr int kCaptionHeight = 16;

}  // namespace

// The names a barn button can get: the fixed kind names and the feeding
// stations' TextTable 1 rows ("Sows", "Gilts"). Controller names come from
// the data files.
std::vector<ui::RunTimeText> BarnCaptions() {
  return {ui::FixedText("Funki"), ui::FixedText("BigDutch"), ui::FixedText("Schauer"),
          ui::FixedText("PellonPaja"), ui::FixedText("DM6000"), ui::FixedText("Apollo-Multi"),
          ui::TableRow(1, 1), ui::TableRow(1, 17)};
}

ui::DialogTemplate MainMenu() {
  ui::DialogTemplate t;
  t.id = 122;
  t.caption = "Trugo";
  t.cx = 194;
  t.cy = 154;
  t.controls.push_back({ControlKind::kButton, 1, "OK", 150, 140, 40, 12, ui::kHidden | ui::kDefault});
  t.controls.push_back({ControlKind::kProgress, 1003, "", 12, 64, 136, 6, ui::kHidden});
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      const Cell& cell = kCells[row][column];
      const std::uint32_t hidden = cell.hidden ? ui::kHidden : 0u;
      ControlTemplate icon{ControlKind::kBitmap, cell.icon, "", kIconX[column], kIconY[row], 16, 15,
                           ui::kBorder | ui::kCenterImage | ui::kNotify | hidden, cell.bitmap};
      ControlTemplate caption{ControlKind::kStatic, cell.caption, cell.text, kCaptionX[column], kCaptionY[row],
                              kCellWidth, kCaptionHeight, ui::kAlignCenter | hidden};
      if (cell.source == kTableRow) caption.run_time_texts = {ui::TableRow(1, cell.row)};
      if (cell.source == kBarn) caption.run_time_texts = BarnCaptions();
      t.controls.push_back(icon);
      t.controls.push_back(caption);
    }
  }
  return t;
}

}  // namespace veltrano::trugo::templates
