/*
 * Runs the DM5020 alarm list. OnInitDialog builds the command bar and a grid of
 * kControllerAlarmCount rows, then opens the ControllerAlarmList, closing the screen if that
 * fails, and fills every row. Each kRefreshMs tick asks the list to refresh and refills the whole
 * grid only when it reports a reread. The acknowledge button uses the focused row and tap-and-hold
 * uses the activated row; the reset button resets the table.
 */
#include "handheld/feeding/screens/controller_alarm_dialog.h"

#include "handheld/feeding/screens/alarm_grid_row.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "handheld/resources/images/images.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace ids = feeding_ids;

namespace {
constexpr int kControllerAlarmColumns = 4;
constexpr int kControllerAlarmRowHeight = 17;
// Two lines of 14 pixels inside the focus frame's pixel above and below.
constexpr int kControllerAlarmTallRowHeight = 31;
constexpr int kAcknowledgeImage = 14;
constexpr int kResetImage = 15;
constexpr int kButtonWidth = 16;
}  // namespace

ControllerAlarmDialog::ControllerAlarmDialog(const ControllerNode& node, BarnScreenNames names, QWidget* parent)
    : Dialog(DialogTemplateById(kControllerAlarmTemplate), parent),
      node_(node),
      names_(std::move(names)),
      list_(node_) {
  BindControl(ids::kGrid, grid_);
}

bool ControllerAlarmDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  bar_ = std::make_unique<ui::CommandBar>(this, ui::ImageList::FromStrip(ui::LoadBitmap(kCommandBarBitmap),
                                                                         kCommandBarImageWidth));
  bar_->AddButton({kAcknowledgeImage, ids::kCommandStop, {}, kButtonWidth, nullptr});
  bar_->AddButton({kResetImage, ids::kCommandAlarmReset, {}, kButtonWidth, nullptr});
  bar_->show();
  grid_.SetDefaultCellMargin(0);
  grid_.SetRowCount(kControllerAlarmCount);
  grid_.SetColumnCount(kControllerAlarmColumns);
  grid_.SetFixedRowCount(0);
  grid_.SetFixedColumnCount(1);
  // FillAlarmGridRow takes the column count from a row's cells and formats the last one as the
  // alarm text, so each formatted row should have kControllerAlarmColumns cells.
  const int widths[kControllerAlarmColumns] = {18, 33, 33, 176};
  for (int c = 0; c < kControllerAlarmColumns; ++c) grid_.SetColumnWidth(c, widths[c]);
  // On a failed open the dialog ends before any timer starts, so nothing polls.
  if (!list_.Open().ok()) {
    ShowNoConnection(*this, names_);
    EndDialog(ui::IDCANCEL);
    return true;
  }
  FillRows();
  // Focus starts on row 0, column 1, just past the fixed number column, so the acknowledge button
  // has a row from the start.
  grid_.SetFocusCell(0, 1);
  SetTimer(kPollTimer, kRefreshMs);
  ShowBarnCaption(*this, names_);
  return true;
}

void ControllerAlarmDialog::FillRows() {
  for (int i = 0; i < kControllerAlarmCount; ++i) {
    // Grid row i shows entry i. shown.tall picks the 31-pixel height with word breaks; otherwise
    // the row is 17 pixels with one vertically centred line.
    const ControllerAlarmRow shown = FormatControllerAlarm(i, list_.entry(i));
    // Column 0 is the fixed number column.
    FillAlarmGridRow(grid_, i, shown.tall ? kControllerAlarmTallRowHeight : kControllerAlarmRowHeight, shown.cells, shown.alarm, 1,
                     shown.tall ? grid::fmt::kLeft | grid::fmt::kWordBreak
                                : grid::fmt::kLeft | grid::fmt::kVCenter | grid::fmt::kSingleLine);
  }
}

void ControllerAlarmDialog::RefreshNow() {
  KillTimer(kPollTimer);
  bool reread = false;
  // Refresh sets reread only when the table must be read again; a tick without it repaints
  // nothing.
  if (!list_.Refresh(&reread).ok()) {
    RetryOrClose(*this, names_, kRefreshMs);
    return;
  }
  if (reread) {
    // Redraw stays off while all rows refill, then comes back on once for the whole grid.
    grid_.SetRedraw(false);
    FillRows();
    grid_.SetRedraw(true, true);
  }
  SetTimer(kPollTimer, kRefreshMs);
}

void ControllerAlarmDialog::OnTimer(unsigned id) {
  if (id != kPollTimer) return Dialog::OnTimer(id);
  RefreshNow();
}

void ControllerAlarmDialog::Acknowledge(int row) {
  // A negative row, such as a missing focus cell, is ignored.
  if (row < 0) return;
  if (!list_.Acknowledge(row).ok()) ShowNoConnection(*this, names_);
}

bool ControllerAlarmDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kCommandStop && code == ui::BN_CLICKED) {
    Acknowledge(grid_.GetFocusCell().row);
    return true;
  }
  if (id == ids::kCommandAlarmReset && code == ui::BN_CLICKED) {
    if (!list_.Reset().ok()) ShowNoConnection(*this, names_);
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

ui::LRESULT ControllerAlarmDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (id != ids::kGrid || header == nullptr || header->code != grid::GRIDN_ACTIVATE) {
    return Dialog::OnNotify(id, header);
  }
  Acknowledge(static_cast<const grid::GridNotify*>(header)->iRow);
  return 0;
}

bool ControllerAlarmDialog::PreTranslateMessage(const ui::Message& msg) {
  // Enter goes straight to the grid, where it acknowledges the row instead of acting as the
  // dialog's OK.
  if (IsEnterKey(msg)) {
    DispatchDirect(msg);
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

}  // namespace veltrano::trugo
