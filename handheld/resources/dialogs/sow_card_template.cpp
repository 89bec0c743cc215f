// Template 130: the sow card. Two master-data lines under the command bar
// (sow number, pen, pen order; breed or farm, entry, removal), the feeding
// rows (hidden until the card shows a sow fed by a system of the herd), the
// page grid, the field editor over it (hidden), and the statistics at the
// bottom.
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {
namespace {

// One column of the feeding rows: a label (its text from TextTable 6) over
// its field. The rows share the strip below the master data; the card shows
// one system's row(s) at a time, so columns of different systems overlap.
struct FeedingColumn {
  int label;
  int label_row;        // TextTable 6; 0: the template text "Sti"
  int label_width;
  ui::ControlKind kind;
  int field;
  int x;
  int width;
  std::uint32_t style;  // beyond the field's kind
  int limit;
  const char* widest;   // the longest value shown, for the layout check
};

constexpr int kFeedingLabelY = 41;
constexpr int kFeedingFieldY = 49;
constexpr int kFeedingFieldHeight = 10;
constexpr int kCheckWidth = 10;
constexpr int kComboDropHeight = 50;
constexpr std::uint32_t kFeedingEdit = ui::kHidden | ui::kBorder | ui::kTabStop | ui::kAutoHScroll;
constexpr std::uint32_t kFeedingShown = ui::kHidden | ui::kBorder | ui::kReadOnly;
constexpr std::uint32_t kFeedingCheck = ui::kHidden | ui::kTabStop;

using K = ui::ControlKind;
// clang-format off
constexpr FeedingColumn kFeedingColumns[] = {
    // Trans: "Sy." "St." | "Cyk." "Fp" "Afv" "FEs" "Rest" "Br." "U" (the
    // DM5020 details share "Cyk." and "FEs").
    {1112, 73, 14, K::kCheckBox, 1001, 2, 14, kFeedingCheck, 0, nullptr},
    {1113, 74, 16, K::kEdit, 1011, 17, 16, kFeedingEdit, 2, "40"},
    {1114, 47, 24, K::kEdit, 1012, 34, 24, kFeedingShown, 0, "-999"},
    {1115, 75, 12, K::kEdit, 1013, 59, 12, kFeedingEdit, 1, "9"},
    {1116, 49, 20, K::kEdit, 1014, 72, 20, kFeedingEdit, 3, "-99"},
    {1117, 48, 22, K::kEdit, 1015, 93, 22, kFeedingEdit, 4, "99.9"},
    {1118, 78, 28, K::kEdit, 1016, 116, 28, kFeedingShown, 0, "99.99"},
    {1119, 79, 28, K::kEdit, 1017, 145, 28, kFeedingShown, 0, "99"},
    {1120, 76, 12, K::kEdit, 1018, 174, 12, kFeedingEdit, 1, "9"},
    // DM5020 pen feeding: "StiNr" (moved right beside "Sy."/"St." when both
    // show) | "Grise" "Hold" and the pen picture.
    {1121, 91, 31, K::kEdit, 1020, 2, 30, kFeedingEdit, 4, "2000"},
    {1122, 92, 33, K::kEdit, 1021, 59, 20, kFeedingEdit, 0, "99"},
    {1123, 93, 31, K::kEdit, 1022, 116, 20, kFeedingEdit, 0, "99"},
    // Funki pen feeding, with the Nedap row beside it when both are there.
    {1135, 0, 24, K::kEdit, 1033, 2, 24, kFeedingEdit, 3, "999"},
    {1136, 73, 13, K::kCheckBox, 1023, 28, 13, kFeedingCheck, 0, nullptr},
    {1139, 104, 21, K::kEdit, 1037, 42, 16, kFeedingEdit, 2, "99"},
    {1140, 74, 14, K::kEdit, 1038, 64, 14, kFeedingEdit, 2, "99"},
    {1141, 130, 14, K::kCheckBox, 1041, 79, 14, kFeedingCheck, 0, nullptr},
    {1142, 131, 15, K::kEdit, 1040, 94, 12, kFeedingEdit, 1, "N"},
    {1143, 132, 15, K::kCheckBox, 1042, 110, 15, kFeedingCheck, 0, nullptr},
    {1137, 133, 13, K::kEdit, 1036, 126, 13, kFeedingEdit, 2, "31"},
    {1138, 134, 12, K::kCheckBox, 1046, 140, 12, kFeedingCheck, 0, nullptr},
    {1152, 135, 12, K::kCheckBox, 1047, 153, 12, kFeedingCheck, 0, nullptr},
    {1153, 136, 12, K::kCheckBox, 1052, 166, 12, kFeedingCheck, 0, nullptr},
    {1144, 79, 21, K::kCheckBox, 1034, 179, 12, kFeedingCheck | ui::kDisabled, 0, nullptr},
    // Big Dutchman.
    {1124, 137, 10, K::kCheckBox, 1051, 2, 10, kFeedingCheck, 0, nullptr},
    {1125, 47, 23, K::kEdit, 1024, 13, 22, kFeedingShown, 0, "-999"},
    {1126, 120, 23, K::kEdit, 1025, 37, 14, kFeedingEdit, 1, "2"},
    {1127, 138, 12, K::kEdit, 1026, 61, 12, kFeedingEdit, 1, "5"},
    {1128, 139, 19, K::kEdit, 1027, 74, 19, kFeedingEdit, 4, "-100"},
    {1130, 140, 23, K::kEdit, 1028, 94, 23, kFeedingShown, 0, "99.99"},
    {1131, 169, 26, K::kEdit, 1029, 118, 14, kFeedingEdit, 2, "24"},
    {1132, 104, 21, K::kEdit, 1030, 145, 14, kFeedingEdit, 2, "99"},
    {1133, 79, 24, K::kEdit, 1031, 167, 14, kFeedingShown, 0, "99"},
    {1134, 77, 8, K::kEdit, 1032, 191, 9, kFeedingEdit, 1, "*"},
    // Schauer.
    {1154, 73, 14, K::kCheckBox, 1035, 2, 14, kFeedingCheck, 0, nullptr},
    {1145, 74, 14, K::kEdit, 1043, 17, 14, kFeedingEdit, 2, "99"},
    {1155, 104, 21, K::kEdit, 1039, 32, 18, kFeedingShown, 0, "999"},
    {1146, 52, 30, K::kEdit, 1044, 54, 14, kFeedingEdit, 2, "20"},
    {1147, 126, 28, K::kEdit, 1045, 85, 18, kFeedingEdit, 3, "200"},
    {1148, 127, 14, K::kCheckBox, 1007, 114, 14, kFeedingCheck, 0, nullptr},
    {1149, 128, 22, K::kCheckBox, 1050, 129, 14, kFeedingCheck, 0, nullptr},
    {1150, 79, 24, K::kEdit, 1048, 152, 14, kFeedingShown, 0, "99"},
    {1151, 129, 23, K::kEdit, 1049, 177, 22, kFeedingShown, 0, "9999"},
    // ManneBck.
    {1156, 88, 40, K::kEdit, 1053, 2, 14, kFeedingEdit, 1, "9"},
    {1157, 39, 28, K::kEdit, 1054, 44, 14, kFeedingEdit, 1, "9"},
    {1158, 141, 24, K::kEdit, 1055, 74, 14, kFeedingShown, 0, "99"},
    {1159, 12, 34, K::kEdit, 1056, 100, 34, kFeedingEdit, 6, "311299"},
    {1160, 132, 20, K::kEdit, 1057, 136, 14, kFeedingEdit, 1, "4"},
    // Velos.
    {1161, 104, 22, K::kEdit, 1058, 2, 18, kFeedingEdit, 3, "999"},
    {1162, 74, 16, K::kEdit, 1059, 26, 14, kFeedingEdit, 2, "99"},
    {1163, 130, 18, K::kEdit, 1064, 44, 14, kFeedingEdit, 2, "UF"},
    {1164, 132, 18, K::kCheckBox, 1066, 64, 14, kFeedingCheck, 0, nullptr},
    {1165, 12, 34, K::kEdit, 1065, 84, 34, kFeedingEdit, 6, "311299"},
    {1166, 155, 30, K::kComboBox, 1067, 120, 50, ui::kHidden | ui::kTabStop | ui::kVScroll, 0, nullptr},
};
// clang-format on

// The DM5020 pen picture: a tap opens the sow's pen screen.
constexpr int kPenPicture = 1129;
constexpr int kPenPictureBitmap = 156;

void AddFeedingRows(ui::DialogTemplate& t) {
  for (const FeedingColumn& c : kFeedingColumns) {
    const int height = c.kind == K::kComboBox ? kComboDropHeight : kFeedingFieldHeight;
    const int width = c.kind == K::kCheckBox ? kCheckWidth : c.width;
    const int x = c.kind == K::kCheckBox ? c.x + (c.width - kCheckWidth) / 2 : c.x;
    t.controls.push_back({K::kStatic, c.label, c.label_row == 0 ? "Sti" : "", c.x, kFeedingLabelY, c.label_width, 8,
                          ui::kHidden});
    t.controls.push_back({c.kind, c.field, "", x, kFeedingFieldY, width, height, c.style, 0, c.limit});
    if (c.label_row != 0) t.ScreenSets(c.label, {ui::TableRow(6, c.label_row)});
    if (c.widest != nullptr) t.ScreenSets(c.field, {ui::FixedText(c.widest)});
  }
  t.controls.push_back({K::kBitmap, kPenPicture, "", 150, 43, 16, 14, ui::kHidden | ui::kNotify | ui::kCenterImage,
                        kPenPictureBitmap});
  t.ScreenSets(1118, {ui::FixedText("99.99")});
  t.ScreenSets(1067, {ui::FixedText("Green")});
}

}  // namespace

ui::DialogTemplate SowCard() {
  using ui::ControlKind;
  namespace ids = sow_card_ids;
  constexpr std::uint32_t kField = ui::kBorder | ui::kTabStop | ui::kAutoHScroll;
  ui::DialogTemplate t;
  t.id = 130;
  t.caption = "Sokort";
  t.cx = 200;
  t.cy = 178;
  t.controls = {
      {ControlKind::kStatic, ids::kSowNumberLabel, "", 2, 19, 29, 8},
      {ControlKind::kEdit, ids::kSowNumber, "", 32, 17, 36, 11, kField, 0, 6},
      {ControlKind::kSpin, ids::kSowSpin, "", 68, 17, 10, 11, ui::kAutoBuddy},
      {ControlKind::kStatic, ids::kPenLabel, "", 80, 19, 34, 8},
      {ControlKind::kEdit, ids::kPen, "", 115, 17, 28, 11, kField, 0, 4},
      {ControlKind::kCheckBox, ids::kPenOrder, "", 147, 17, 12, 11, ui::kTabStop},
      {ControlKind::kStatic, ids::kFarmLabel, "", 1, 31, 28, 8},
      {ControlKind::kStatic, ids::kBreed, "", 29, 31, 20, 8},
      {ControlKind::kStatic, ids::kEntryLabel, "", 50, 31, 46, 8},
      {ControlKind::kEdit, ids::kEntry, "", 96, 29, 29, 11, kField | ui::kReadOnly, 0, 6},
      // The removal field ends a unit inside the card, so its right frame shows.
      {ControlKind::kStatic, ids::kRemovalLabel, "", 126, 31, 44, 8},
      {ControlKind::kEdit, ids::kRemoval, "", 170, 29, 29, 11, kField | ui::kReadOnly, 0, 6},
      {ControlKind::kCustom, ids::kEventGrid, "", 0, 40, 200, 86, ui::kTabStop, 0, 0, "HerdGrid"},
      {ControlKind::kCustom, ids::kEditorGrid, "", 0, 40, 200, 86, ui::kTabStop | ui::kHidden, 0, 0, "HerdGrid"},
      {ControlKind::kCustom, ids::kStatsGrid, "", 0, 126, 200, 52, 0, 0, 0, "HerdGrid"},
      {ControlKind::kButton, ids::kPenChanged, "", 40, 70, 120, 14, ui::kHidden},
  };
  t.ScreenSets(ids::kSowNumberLabel, {ui::TableRow(6, 42)});
  t.ScreenSets(ids::kPenLabel, {ui::TableRow(6, 37)});
  t.ScreenSets(ids::kFarmLabel, {ui::TableRow(6, 14), ui::FixedText("32767")});
  t.ScreenSets(ids::kBreed, {ui::FixedText("LYLYL")});
  t.ScreenSets(ids::kEntryLabel, {ui::TableRow(4, 1), ui::FixedText("In.=9999")});
  t.ScreenSets(ids::kRemovalLabel, {ui::TableRow(4, 5)});
  t.ScreenSets(ids::kPenChanged, {ui::TableRow(3, 7)});
  // Sow numbers, pens and day texts (DDMMYY) at their longest.
  t.ScreenSets(ids::kSowNumber, {ui::FixedText("888888")});
  t.ScreenSets(ids::kPen, {ui::FixedText("8888")});
  t.ScreenSets(ids::kEntry, {ui::FixedText("888888")});
  t.ScreenSets(ids::kRemoval, {ui::FixedText("888888")});
  AddFeedingRows(t);
  return t;
}

}  // namespace veltrano::trugo::templates
