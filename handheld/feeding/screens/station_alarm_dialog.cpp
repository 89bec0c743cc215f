/*
 * Shows the alarm list of a station controller in a grid. Row 0 is the header, and alarm i of the
 * StationAlarmList goes in grid row i+1. OnInitDialog opens the list, lays out five columns with a
 * fixed header row and a fixed number column, fills every row and arms a 500 ms poll. Each poll
 * refreshes the list from the first alarm in view, grows the grid when the count changes and
 * refills only the rows reported as changed. Activating a grid row acknowledges its alarm, and
 * Enter is routed to the grid.
 */
#include "handheld/feeding/screens/station_alarm_dialog.h"

#include <algorithm>

#include "handheld/feeding/screens/alarm_grid_row.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace ids = feeding_ids;

namespace {
constexpr int kStationAlarmColumns = 5;
constexpr int kStationAlarmRowHeight = 17;
constexpr int kStationAlarmHeaderHeight = 22;
}  // namespace

StationAlarmDialog::StationAlarmDialog(const ControllerNode& node, StationTextCache& cache, BarnScreenNames names,
                                       QWidget* parent)
    : Dialog(DialogTemplateById(kStationAlarmTemplate), parent),
      node_(node),
      cache_(cache),
      names_(std::move(names)),
      list_(node_, cache) {
  BindControl(ids::kGrid, grid_);
}

bool StationAlarmDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  if (!list_.Open().ok()) {
    ShowNoConnection(*this, names_);
    EndDialog(ui::IDCANCEL);
    return true;
  }
  grid_.SetDefaultCellMargin(0);
  grid_.SetRowCount(list_.count() + 1);
  grid_.SetColumnCount(kStationAlarmColumns);
  grid_.SetFixedRowCount(1);
  grid_.SetFixedColumnCount(1);
  grid_.SetRowHeight(0, kStationAlarmHeaderHeight);
  // Column 0 is 18 px wide on kStationType4000 controllers and 22 px on any other type; the other
  // widths are fixed.
  const int widths[kStationAlarmColumns] = {list_.layout().type == kStationType4000 ? 18 : 22, 42, 33, 18, 150};
  for (int c = 0; c < kStationAlarmColumns; ++c) grid_.SetColumnWidth(c, widths[c]);
  grid_.SetCellText(0, 0, "#");
  // Header columns 1 to 4 take cache labels 0 to 3.
  for (int c = 1; c < kStationAlarmColumns; ++c) grid_.SetCellText(0, c, cache_.Label(c - 1));
  grid_.SetCellFormat(0, kStationAlarmColumns - 1, grid_.GetCellFormat(0, kStationAlarmColumns - 1) | grid::fmt::kVCenter);
  for (int i = 0; i < list_.count(); ++i) FillRow(i);
  SetTimer(kPollTimer, kRefreshMs);
  ShowBarnCaption(*this, names_);
  return true;
}

void StationAlarmDialog::FillRow(int alarm) {
  const StationAlarmRow shown = FormatStationAlarm(alarm, list_.entry(alarm), cache_);
  // The + 1 skips the header row.
  FillAlarmGridRow(grid_, alarm + 1, kStationAlarmRowHeight, shown.cells, shown.current, 0,
                   grid::fmt::kLeft | grid::fmt::kVCenter | grid::fmt::kSingleLine);
}

void StationAlarmDialog::RefreshNow() {
  KillTimer(kPollTimer);
  // The top visible scrollable grid row minus one turns a grid row into an alarm index, clamped at
  // 0. For example, top row 1 gives alarm 0.
  const int first = std::max(grid_.GetTopLeftNonFixedCell().row - 1, 0);
  bool count_changed = false;
  const Result<std::vector<int>> changed = list_.Refresh(first, &count_changed);
  if (!changed.ok()) {
    RetryOrClose(*this, names_, kRefreshMs);
    return;
  }
  if (count_changed) {
    const int old_rows = grid_.GetRowCount();
    grid_.SetRowCount(list_.count() + 1);
    // Starting at old_rows - 1 fills only the newly added alarms. For example, 4 rows (3 alarms)
    // growing to 4 alarms fills alarm 3 in row 4. When the count shrinks the loop does not run.
    for (int i = old_rows - 1; i < list_.count(); ++i) FillRow(i);
  }
  for (int alarm : *changed) {
    // Changed indices that have no grid row are skipped.
    if (alarm + 1 < grid_.GetRowCount()) {
      FillRow(alarm);
      grid_.RedrawRow(alarm + 1);
    }
  }
  SetTimer(kPollTimer, kRefreshMs);
}

void StationAlarmDialog::OnTimer(unsigned id) {
  if (id != kPollTimer) return Dialog::OnTimer(id);
  RefreshNow();
}

ui::LRESULT StationAlarmDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (id != ids::kGrid || header == nullptr || header->code != grid::GRIDN_ACTIVATE) {
    return Dialog::OnNotify(id, header);
  }
  const int row = static_cast<const grid::GridNotify*>(header)->iRow;
  // Row 0 is the header and is ignored; the list is given the grid row number as it stands.
  if (row >= 1 && !list_.Acknowledge(row).ok()) ShowNoConnection(*this, names_);
  return 0;
}

bool StationAlarmDialog::PreTranslateMessage(const ui::Message& msg) {
  // Enter reaches the grid (it acknowledges), never the screen's OK.
  if (IsEnterKey(msg)) {
    // The Enter key goes straight to its target control and is consumed, so the dialog's default
    // OK handling never sees it.
    DispatchDirect(msg);
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

}  // namespace veltrano::trugo
