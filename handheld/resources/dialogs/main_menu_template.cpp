// Template 122: the main menu, a 4 x 4 grid of icon cells with a caption
// under each icon.
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

namespace {

using ui::ControlKind;
using ui::ControlTemplate;

struct Cell {
  int icon;
  int bitmap;
  int caption;
  const char* text;
  bool hidden;
};

constexpr Cell kCells[4][4] = {
    {{1051, 154, 1052, "Generelt", false},
     {1053, 155, 1054, "Sokort", false},
     {1055, 163, 1056, "Arbejdsliste", false},
     {1058, 166, 1057, "Ungdyr", false}},
    {{1060, 165, 1059, "Polte", false},
     {1062, 167, 1061, "Arbejdsliste", false},
     {1072, 162, 1071, "Hold", false},
     {1074, 159, 1073, "Bestilling", false}},
    {{1084, 151, 1083, "Stald", false},
     {1086, 151, 1085, "Stald", false},
     {1088, 151, 1087, "Stald", false},
     {1090, 151, 1089, "Stald", true}},
    {{1116, 158, 1115, "VeltSync", false},
     {1118, 151, 1117, "Stald", true},
     {1120, 151, 1119, "Stald", true},
     {1122, 151, 1121, "Stald", true}},
};

constexpr int kIconX[4] = {12, 52, 92, 132};
constexpr int kCaptionX[4] = {0, 40, 80, 120};
constexpr int kIconY[4] = {2, 36, 70, 104};
constexpr int kCaptionY[4] = {18, 52, 86, 120};
// Captions reach 4 units into the neighbouring cells, so that the longer
// words of some languages fit under their icon.
constexpr int kCaptionOverlap = 4;
constexpr int kCaptionWidth = 40 + 2 * kCaptionOverlap;
constexpr int kCaptionHeight = 16;

}  // namespace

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
      ControlTemplate caption{ControlKind::kStatic, cell.caption, cell.text, kCaptionX[column] - kCaptionOverlap, kCaptionY[row],
                              kCaptionWidth, kCaptionHeight, ui::kAlignCenter | hidden};
      t.controls.push_back(icon);
      t.controls.push_back(caption);
    }
  }
  return t;
}

}  // namespace veltrano::trugo::templates
