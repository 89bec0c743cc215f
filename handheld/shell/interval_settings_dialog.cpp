/*
 * Edits the day windows of each transition in a grid with one row per transition pair and three
 * columns: name, from and to. It also shows three boar text check boxes. Grid edits go into
 * editor_, which starts from the settings' TransitionWindows and takes each accepted cell on
 * GRIDN_ENDEDIT. The settings file is written only in OnOK, together with the check boxes' flags,
 * and the outcome is reported before the screen closes. Enter and Escape are routed to the grid,
 * so they end a cell edit instead of closing the screen.
 */
#include "handheld/shell/interval_settings_dialog.h"

#include "handheld/datastore/data_file_set.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/settings_write_report.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace {

// Widths of the name column, then the from and to day columns; together they come to 203.
constexpr int kColumnWidths[3] = {135, 34, 34};
constexpr int kHeaderHeight = 18;
constexpr int kRowHeight = 17;
// Three characters, enough for day values up to 999.
constexpr int16_t kDayEditLimit = 3;

}  // namespace

IntervalSettingsDialog::IntervalSettingsDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kIntervalSettingsTemplate), parent),
      files_(files),
      grid_(0, 0, 0, 0),
      editor_(files.settings().TransitionWindows) {
  BindControl(kGridId, grid_);
}

bool IntervalSettingsDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetUpGrid();
  SetDlgItemText(kFillLabel, QString::fromStdString(TableTextUtf8(6, 156)));
  const uint8_t flags = files_.settings().BoarTextDefaults;
  // Each of the three boar options takes its caption from texts 18 to 20 of table 6 and its tick
  // from its flag in the stored defaults.
  for (int boar = 0; boar < 3; ++boar) {
    SetDlgItemText(kBoarChecks[boar], QString::fromStdString(TableTextUtf8(6, 18 + boar)));
    CheckDlgButton(kBoarChecks[boar], BoarTextFlag(flags, boar) ? 1 : 0);
  }
  return true;
}

void IntervalSettingsDialog::SetUpGrid() {
  // Redraw stays off while rows and columns are built and is turned back on at the end with a
  // repaint.
  grid_.SetRedraw(false);
  grid_.SetDefaultCellMargin(0);
  // One row more than there are pairs, for the header row, which stays fixed like the name column.
  grid_.SetRowCount(kTransitionPairs + 1);
  grid_.SetColumnCount(3);
  grid_.SetFixedRowCount(1);
  grid_.SetFixedColumnCount(1);
  grid_.SetRowHeight(0, kHeaderHeight);
  for (int col = 0; col < 3; ++col) grid_.SetColumnWidth(col, kColumnWidths[col]);
  const std::string header[3] = {std::string(TableText(1, 5)), std::string(TableText(2, 2)),
                                 std::string(TableText(2, 3))};
  for (int col = 0; col < 3; ++col) {
    grid_.SetCellText(0, col, header[col]);
    grid_.SetCellFormat(0, col, 0);
  }
  for (int pair = 0; pair < kTransitionPairs; ++pair) {
    // Row 0 is the header, so pair 0 sits in row 1.
    const int row = pair + 1;
    grid_.SetRowHeight(row, kRowHeight);
    grid_.SetCellText(row, 0, TransitionText(pair));
    grid_.SetCellText(row, kWindowFromColumn, std::to_string(editor_.from(pair)));
    grid_.SetCellText(row, kWindowToColumn, std::to_string(editor_.to(pair)));
    for (int col : {kWindowFromColumn, kWindowToColumn}) {
      if (grid::CGridCellBase* cell = grid_.GetCell(row, col)) cell->SetEditLimit(kDayEditLimit);
    }
  }
  grid_.SetRedraw(true, true);
}

ui::LRESULT IntervalSettingsDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (id != kGridId || header == nullptr || header->code != grid::GRIDN_ENDEDIT) return Dialog::OnNotify(id, header);
  const auto* notify = static_cast<const grid::GridNotify*>(header);
  // Only the stored values change; the other cell keeps its text until the
  // screen is opened again.
  if (grid_.m_bLastEditAccepted) {
    editor_.Commit(notify->iRow, notify->iColumn, grid_.GetCellText(notify->iRow, notify->iColumn));
  }
  return 0;
}

bool IntervalSettingsDialog::PreTranslateMessage(const ui::Message& msg) {
  // Enter and Escape go to the grid, never to the screen's OK and Cancel.
  if (msg.message == ui::WM_KEYDOWN && (msg.wParam == ui::VK_RETURN || msg.wParam == ui::VK_ESCAPE)) {
    DispatchDirect(msg);
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

void IntervalSettingsDialog::OnOK() {
  // While a cell is still being edited OK does nothing, since that cell's value has not reached
  // editor_ yet.
  if (grid_.m_bEditInProgress) return;
  SettingsFile& settings = files_.settings_file();
  Status stored = settings.WriteTransitionWindows(editor_.values());
  const uint8_t flags = BoarTextFlags(IsDlgButtonChecked(kBoarChecks[0]) != 0, IsDlgButtonChecked(kBoarChecks[1]) != 0,
                                      IsDlgButtonChecked(kBoarChecks[2]) != 0);
  const Status flags_stored = settings.WriteBoarTextDefaults(flags);
  // Both writes are attempted, but only one status is reported: a failed window write hides the
  // status of the flags write.
  if (stored.ok()) stored = flags_stored;
  // The values stay in force for this run even when they could not be stored.
  ReportSettingsWrite(*this, stored);
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
