// The sow card's feeding rows: the strip between the master data and the
// page grid that shows the shown sow's values of the herd's feeding systems
// (FeedingRows decides which rows and values), the commit of a typed value
// (Enter), a clicked check box or a chosen colour into her record, and the
// DM5020 and Funki pen screens opened from her pen.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/handover.h"
#include "handheld/sowcard/card_screen_shared.h"
#include "handheld/sowcard/pen_screens.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {
namespace {

using card_screen::CardText;
using card_screen::kPenScreenMs;

namespace ids = sow_card_ids;
using enum FeedingRow;

// "StiNr" beside "Sy."/"St." when both rows show, else at the left edge.
constexpr int kPenColumnBeside = 38;
constexpr int kPenColumnLeft = 2;
// How the pen screens open from the card.
constexpr int kDm5020PenScreenMode = 3;
constexpr int kPictureAndFunkiPenScreenMode = -3;

// A row's controls: labels and their fields.
struct RowControls {
  FeedingRow row;
  std::initializer_list<int> ids;
};
// clang-format off
const RowControls kRowControls[] = {
    {kTransRow, {1112, 1001, 1113, 1011}},
    {kTransDetail, {1115, 1013, 1116, 1118, 1016, 1119, 1017, 1120, 1018}},
    {kPenFeedingRow, {1121, 1020}},
    {kPenFeedingDetail, {1122, 1021, 1123, 1022}},
    {kFunkiRow, {1135, 1033}},
    {kNedapRow, {1136, 1023, 1139, 1037, 1140, 1038, 1141, 1041, 1142, 1040, 1143, 1042, 1137, 1036, 1138, 1046,
                 1152, 1047, 1153, 1052, 1144, 1034}},
    {kBigDutchmanRow, {1124, 1051, 1125, 1024, 1126, 1025, 1127, 1026, 1128, 1027, 1130, 1028, 1131, 1029, 1132, 1030,
                       1133, 1031, 1134, 1032}},
    {kSchauerRow, {1154, 1035, 1145, 1043, 1155, 1039, 1146, 1044, 1147, 1045, 1148, 1007, 1149, 1050, 1150, 1048,
                   1151, 1049}},
    {kManneBckRow, {1156, 1053, 1157, 1054, 1158, 1055, 1159, 1056, 1160, 1057}},
    {kVelosRow, {1161, 1058, 1162, 1059, 1163, 1064, 1164, 1066, 1165, 1065, 1166, 1067}},
};
// clang-format on
// Shared by the Trans and DM5020 details: "Cyk." and "FEs".
constexpr int kSharedDetail[] = {1114, 1012, 1117, 1015};

// Labels and their TextTable 6 rows ("Sti" of the Funki row keeps the
// template's text).
constexpr std::pair<int, int> kLabelRows[] = {
    {1112, 73},  {1113, 74},  {1114, 47},  {1115, 75},  {1116, 49},  {1117, 48},  {1118, 78},  {1119, 79},
    {1120, 76},  {1121, 91},  {1122, 92},  {1123, 93},  {1124, 137}, {1125, 47},  {1126, 120}, {1127, 138},
    {1128, 139}, {1130, 140}, {1131, 169}, {1132, 104}, {1133, 79},  {1134, 77},  {1136, 73},  {1139, 104},
    {1140, 74},  {1141, 130}, {1142, 131}, {1143, 132}, {1137, 133}, {1138, 134}, {1152, 135}, {1153, 136},
    {1144, 79},  {1154, 73},  {1145, 74},  {1155, 104}, {1146, 52},  {1147, 126}, {1148, 127}, {1149, 128},
    {1150, 79},  {1151, 129}, {1156, 88},  {1157, 39},  {1158, 141}, {1159, 12},  {1160, 132}, {1161, 104},
    {1162, 74},  {1163, 130}, {1164, 132}, {1165, 12},  {1166, 155},
};
constexpr int kRestLabelRow = 78;

}  // namespace

void SowCardDialog::BindFeedingRowControls() {
  BindControl(feeding_control::kPenNumber, dm5020_pen_edit_);
  BindControl(feeding_control::kFunkiPen, funki_pen_edit_);
}

void SowCardDialog::SetUpFeedingRows() {
  for (const auto& [label, row] : kLabelRows) SetDlgItemText(label, CardText(6, row));
  QComboBox* colours = Combo(1067);
  colours->clear();
  for (const std::string& colour : files_.VelosColours()) colours->addItem(grid::ToDisplayText(colour));
}

void SowCardDialog::ShowFeedingRows() {
  using namespace feeding_control;
  feeding_view_ = feeding_.Show();
  const FeedingView& v = feeding_view_;
  for (const RowControls& r : kRowControls) {
    for (int id : r.ids) ShowControl(id, v.shown[r.row]);
  }
  const bool detail = v.shown[kTransDetail] || v.shown[kPenFeedingDetail];
  for (int id : kSharedDetail) ShowControl(id, detail);
  ShowControl(kDeviation, v.shown[kTransDetail] && v.deviation_shown);
  ShowControl(kPenPicture, v.shown[kPenFeedingDetail] && v.pen_picture_shown);
  const int column = ui::DluToPixelsX(v.pen_side_by_side ? kPenColumnBeside : kPenColumnLeft);
  for (int id : {kPenLabel, kPenNumber}) {
    QWidget* w = GetDlgItem(id);
    w->move(column, w->y());
  }
  SetDlgItemText(kRestLabel, v.shown[kTransDetail] ? QString::fromStdString(v.rest_label) : CardText(6, kRestLabelRow));
  // The ration comes from the feed plan (or the DM5020) while read-only.
  QLineEdit* ration = Edit(kRation);
  ration->setReadOnly(v.ration_read_only);
  ration->setFocusPolicy(v.ration_read_only ? Qt::ClickFocus : Qt::StrongFocus);
  if (v.master_pen_shown) ShowControl(kMasterPen, *v.master_pen_shown);
  for (const auto& [id, text] : v.texts) FillFeedingControl(id);
  for (const auto& [id, value] : v.values) FillFeedingControl(id);
}

void SowCardDialog::FillFeedingControl(int id) {
  const FeedingView& v = feeding_view_;
  if (auto text = v.texts.find(id); text != v.texts.end()) {
    SetDlgItemText(id, grid::ToDisplayText(text->second));
    return;
  }
  auto value = v.values.find(id);
  if (value == v.values.end()) return;
  QWidget* w = GetDlgItem(id);
  if (qobject_cast<QCheckBox*>(w) != nullptr) {
    CheckDlgButton(id, value->second == 1 ? 1 : 0);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->setCurrentIndex(value->second >= 0 && value->second < combo->count() ? value->second : -1);
  } else {
    SetDlgItemInt(id, value->second);
  }
}

Status SowCardDialog::ApplyEventToFeeding(bool refresh, int kind, int16_t day, int piglets) {
  Status fed = feeding_.ApplyEventToFeeding(kind, day, piglets);
  if (refresh && HasFeedingRows()) ShowFeedingRows();
  return fed;
}

bool SowCardDialog::OnFeedingCommand(int id, int code) {
  if (id == feeding_control::kPenPicture && code == ui::STN_CLICKED) {
    OpenSowPenScreen(false, false);
    return true;
  }
  const FeedingControl* c = FindFeedingControl(id);
  if (c == nullptr && id != feeding_control::kHeat) return false;
  switch (code) {
    case ui::EN_SETFOCUS:
      event_grid_.SetFocusCell(-1, -1);
      feeding_field_ = id;
      ui::SoftInputPanel::Raise();
      return true;
    case ui::EN_KILLFOCUS:
      // Leaving a field without Enter discards the typing.
      if (feeding_field_ == id) {
        feeding_field_ = 0;
        FillFeedingControl(id);
      }
      return true;
    case ui::BN_CLICKED:
    case ui::CBN_SELCHANGE:
      event_grid_.SetFocusCell(-1, -1);
      CommitFeedingControl(id);
      return true;
    default:
      return false;
  }
}

bool SowCardDialog::OnFeedingKey(int id, int vk) {
  if (vk != ui::VK_RETURN) return false;
  const FeedingControl* c = FindFeedingControl(id);
  QLineEdit* edit = c != nullptr ? Edit(id) : nullptr;
  if (edit == nullptr || edit->isReadOnly()) return false;
  feeding_field_ = 0;
  CommitFeedingControl(id);
  if (c->last) {
    PrevDlgCtrl();
  } else {
    NextDlgCtrl();
  }
  return true;
}

bool SowCardDialog::FeedingTypingFits(int id, const QString& text) {
  const std::optional<std::pair<int32_t, int32_t>> range = FeedingControlRange(id);
  if (!range) return true;
  bool number = false;
  const int value = text.trimmed().toInt(&number);
  if (number && value >= range->first && value <= range->second) return true;
  MessageBox(number ? QString::asprintf(ui::kIntRangeMessage, range->first, range->second)
                    : QString::fromLatin1(ui::kParseIntMessage),
             ui::MB_OK | ui::MB_ICONEXCLAMATION);
  return false;
}

void SowCardDialog::CommitFeedingControl(int id) {
  const FeedingControl* c = FindFeedingControl(id);
  if (c == nullptr || c->field == 0 || !feeding_.Present(c->system) || !model_.has_sow()) return;
  QWidget* w = GetDlgItem(id);
  std::string typed;
  bool fits = true;
  if (qobject_cast<QCheckBox*>(w) != nullptr) {
    typed = std::to_string(IsDlgButtonChecked(id) != 0 ? 1 : 0);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    typed = std::to_string(combo->currentIndex());
  } else {
    const QString text = GetDlgItemText(id);
    fits = FeedingTypingFits(id, text);
    typed = grid::FromDisplayText(text);
  }
  const std::string pen_before = model_.sow().current_pen();
  if (fits) {
    Result<bool> committed = feeding_.Commit(id, typed);
    if (!committed.ok()) ShowWriteError(committed.status());
    if (committed.ok() && *committed) ui::SoftInputPanel::Lower();
  }
  // The rows show what is stored, whether the value was taken or not.
  ShowFeedingRows();
  if (model_.sow().current_pen() != pen_before) {
    pen_text_ = sow_pen_text_ = grid::ToDisplayText(model_.sow().current_pen());
    SetDlgItemText(ids::kPen, pen_text_);
    RefreshPenOrder();
  }
}

void SowCardDialog::OnFeedingHold(int id) {
  if (!model_.has_sow()) return;
  if (id == feeding_control::kPenNumber) SetTimer(ids::kTimerDm5020PenScreen, kPenScreenMs);
  if (id == feeding_control::kFunkiPen) SetTimer(ids::kTimerFunkiPenScreen, kPenScreenMs);
}

void SowCardDialog::OpenSowPenScreen(bool funki, bool timer) {
  // A card opened from a pen screen goes back to it.
  if (timer && PenScreenPen != 0) {
    EndCard(ui::IDOK);
    return;
  }
  if (!model_.has_sow()) return;
  const int pen = funki ? feeding_.record(StationSystem::kFunki).GetAt(funki_sow_layout::kPen, FieldType::kInt16)
                        : feeding_.record(StationSystem::kDm5020).GetAt(dm5020_sow_layout::kPen, FieldType::kInt16);
  if (pen <= 0) return;
  if (reader_in_use_) ReaderToStandby(false);
  PenScreenMode = funki || !timer ? kPictureAndFunkiPenScreenMode : kDm5020PenScreenMode;
  PenScreenPen = pen;
  RunSowPenScreen(funki ? kFunkiSowPens : kDm5020SowPens, this);
  PenScreenPen = 0;
  if (reader_in_use_ && theIsoReader != nullptr && theIsoReader->state() >= kReaderStandby) AttachReader();
  // The pen screen may have moved or fed the sow: her records are read again
  // so that no later commit writes an old copy over its changes.
  LoadSow(false);
}

}  // namespace veltrano::trugo
