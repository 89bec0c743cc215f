/*
 * Runs the DM5020 text display. SetUpPanel lays out a one-column read-only grid in a fixed-width
 * font. OnInitDialog opens the ControllerScreen, closing on failure, then fills the mixer combo
 * and starts kPollTimer. Each tick claims the remote view, refreshes the panel and copies its rows
 * into the grid; the pause box is updated only when the screen reports a change. The typed number
 * is parsed on every edit and sent by tap-and-hold on the panel; Enter in the pause box checks and
 * writes the pause.
 */
#include "handheld/feeding/screens/controller_screen_dialog.h"

#include <QComboBox>
#include <QLineEdit>

#include "handheld/datastore/text_helpers.h"
#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace ids = feeding_ids;

namespace {
constexpr QRect kPanelPlace(0, 23, 242, 150);
constexpr int kPanelWidth = 235;
constexpr int kPanelRowHeight = 16;
// The device's Courier New; Liberation Mono has its metrics.
constexpr char16_t kPanelFace[] = u"Liberation Mono";
// 42 characters must fit the 235-pixel column, as on the device.
constexpr int kPanelFontHeight = 8;
constexpr int kPauseLabelRow = 157;
constexpr int kTypedBytes = 10;
}  // namespace

// screen_ is bound to node_, which is declared before it. names_ stays empty until SetNames, and
// OnInitDialog's messages and caption use it, so SetNames must come before DoModal.
ControllerScreenDialog::ControllerScreenDialog(const ControllerNode& node, ControllerTexts& texts, bool bold_font,
                                               QWidget* parent)
    : Dialog(DialogTemplateById(kControllerScreenTemplate), parent),
      node_(node),
      screen_(node_, texts),
      bold_(bold_font) {
  BindControl(ids::kGrid, grid_);
}

void ControllerScreenDialog::SetNames(std::string kind_name, std::string caption) {
  names_.kind_name = std::move(kind_name);
  names_.caption = std::move(caption);
}

void ControllerScreenDialog::SetUpPanel() {
  grid::GridLogFont font;
  font.height = kPanelFontHeight;
  // 700 and 400 are the standard bold and normal font weights.
  font.weight = bold_ ? 700 : 400;
  // Copies the 15 characters of the face and its terminating zero, so faceName must hold at least
  // 16 char16_t.
  std::copy(std::begin(kPanelFace), std::end(kPanelFace), font.faceName);
  grid_.SetDefaultFont(font);
  grid_.setGeometry(kPanelPlace);
  grid_.SetFocusFrame(false);
  grid_.SetListMode(true);
  grid_.SetDefaultCellMargin(1);
  grid_.SetRowCount(kPanelRows);
  grid_.SetColumnCount(1);
  grid_.SetFixedRowCount(0);
  grid_.SetFixedColumnCount(0);
  grid_.SetColumnWidth(0, kPanelWidth);
  for (int r = 0; r < kPanelRows; ++r) {
    grid_.SetRowHeight(r, kPanelRowHeight);
    // kNoPrefix keeps an '&' in a panel line from being drawn as an underlined prefix.
    grid_.SetCellFormat(r, 0, grid::fmt::kLeft | grid::fmt::kVCenter | grid::fmt::kSingleLine | grid::fmt::kNoPrefix);
    grid_.SetCellState(r, 0, grid_.GetCellState(r, 0) | grid::state::kReadOnly);
  }
}

bool ControllerScreenDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetUpPanel();
  if (!screen_.Open().ok()) {
    ShowNoConnection(*this, names_);
    EndDialog(ui::IDCANCEL);
    return true;
  }
  QComboBox* mixers = Combo(ids::kMixerCombo);
  // Combo index i stands for screen_.mixers()[i], which OnCommand relies on when the selection
  // changes.
  for (int m : screen_.mixers()) mixers->addItem(QString::number(m));
  if (mixers->count() > 0) mixers->setCurrentIndex(0);
  CopyPanel();
  ShowPause();
  SetTimer(kPollTimer, kRefreshMs);
  ShowBarnCaption(*this, names_);
  // Label 35 of the controller texts is trimmed and converted from its 8-bit code page for the
  // label.
  std::string label = screen_.texts().Label(35);
  TrimSpaces(label);
  SetDlgItemText(ids::kMixerLabel, DisplayText(label));
  SetDlgItemText(ids::kPauseLabel, QString::fromStdString(TableTextUtf8(6, kPauseLabelRow)));
  return true;
}

void ControllerScreenDialog::CopyPanel() {
  grid_.SetRedraw(false);
  // Every panel row is rewritten on each refresh, with redraw suspended while the rows change.
  for (int r = 0; r < kPanelRows; ++r) grid_.SetCellText(r, 0, screen_.panel().Row(r));
  grid_.SetRedraw(true);
}

void ControllerScreenDialog::ShowPause() {
  // While the user is in the pause box, the controller's value is not written over their typing;
  // losing focus shows it again.
  if (pause_focused_) return;
  const std::optional<int16_t> pause = screen_.pause();
  // With no pause value the box is left empty.
  SetDlgItemText(ids::kPause, pause ? QString::number(*pause) : QString());
}

void ControllerScreenDialog::RefreshNow() {
  KillTimer(kPollTimer);
  Status refreshed = screen_.ClaimRemoteView();
  // The panel is refreshed only after the remote view is claimed, and either failure goes to
  // RetryOrClose.
  if (refreshed.ok()) refreshed = screen_.RefreshPanel();
  if (!refreshed.ok()) {
    RetryOrClose(*this, names_, kRefreshMs);
    return;
  }
  CopyPanel();
  // The pause box is rewritten only when TakePauseChanged reports true.
  if (screen_.TakePauseChanged()) ShowPause();
  SetTimer(kPollTimer, kRefreshMs);
}

void ControllerScreenDialog::OnTimer(unsigned id) {
  if (id != kPollTimer) return Dialog::OnTimer(id);
  RefreshNow();
}

void ControllerScreenDialog::TapPanel(int row, int x) {
  // Failed panel writes are ignored: the next refresh shows what the
  // controller holds.
  (void)screen_.Tap(row, PanelTapColumn(x, bold_), typed_);
}

bool ControllerScreenDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kMixerCombo && code == ui::CBN_SELCHANGE) {
    const int index = Combo(ids::kMixerCombo)->currentIndex();
    // An index outside the mixer list, such as -1 with nothing selected, is ignored and polling
    // goes on undisturbed.
    if (index < 0 || index >= static_cast<int>(screen_.mixers().size())) return true;
    KillTimer(kPollTimer);
    (void)screen_.ChangeMixer(screen_.mixers()[static_cast<size_t>(index)]);
    CopyPanel();
    SetTimer(kPollTimer, kMixerChangeMs);
    return true;
  }
  if (id == ids::kTypedValue && code == ui::EN_CHANGE) {
    const std::string text = grid::FromDisplayText(GetDlgItemText(ids::kTypedValue));
    // Only the first 10 bytes of the text, in the grid's code page, are parsed into the value the
    // next tap sends.
    typed_ = ParseTypedValue(std::string_view(text).substr(0, kTypedBytes));
    return true;
  }
  if (id == ids::kPause && code == ui::EN_SETFOCUS) {
    pause_focused_ = true;
    return true;
  }
  if (id == ids::kPause && code == ui::EN_KILLFOCUS) {
    pause_focused_ = false;
    ShowPause();
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

ui::LRESULT ControllerScreenDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (id != ids::kGrid || header == nullptr || header->code != grid::GRIDN_ACTIVATE) {
    return Dialog::OnNotify(id, header);
  }
  TapPanel(static_cast<const grid::GridNotify*>(header)->iRow, grid_.GetTapDownPoint().x);
  return 0;
}

void ControllerScreenDialog::StorePause() {
  bool ok = false;
  // trimmed().toInt fails on empty or non-numeric text. " 12 " gives 12, while "12a" shows the
  // warning, returns focus to the box and writes nothing.
  const int value = GetDlgItemText(ids::kPause).trimmed().toInt(&ok);
  if (!ok || value < 0 || value > kPauseMax) {
    MessageBox("Please enter an integer between 0 and 999.", ui::MB_OK | ui::MB_ICONEXCLAMATION);
    GotoDlgCtrl(ids::kPause);
    return;
  }
  if (!screen_.WritePause(value).ok()) {
    // After a failed write the controller's value is shown again. pause_focused_ is cleared so
    // ShowPause does not skip, then set back from where focus really is.
    pause_focused_ = false;
    ShowPause();
    pause_focused_ = GetFocusId() == ids::kPause;
  }
}

bool ControllerScreenDialog::PreTranslateMessage(const ui::Message& msg) {
  // Enter stores the pause only while the pause box has focus; otherwise it takes the dialog's
  // normal path.
  if (msg.message == ui::WM_KEYDOWN && msg.wParam == ui::VK_RETURN && GetFocusId() == ids::kPause) {
    StorePause();
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

}  // namespace veltrano::trugo
