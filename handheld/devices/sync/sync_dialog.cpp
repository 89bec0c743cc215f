/*
 * Connects SyncScreen to the Qt dialog. The screen holds the synchronisation rules and calls back
 * through the SyncScreenView methods here, which show messages, drive the progress bar, switch
 * set-up mode and fill the job list. The constructor reads the link settings from the device
 * registry, binds the grid and builds the screen. OnInitDialog then passes on the opening flags
 * and fills the controls. Button commands reach Test and Load, and the step timer drives Step().
 * Job-list cells are written left to right through cell_row_ and cell_col_, and columns only ever
 * widen.
 */
#include "handheld/devices/sync/sync_dialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QProgressBar>
#include <QRect>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/sync/sync_wire.h"
#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/sync_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo::sync {
namespace {

namespace grid = ::veltrano::trugo::grid;
namespace ids = sync_ids;

// The device cell of the handheld's own row is a lighter grey than every other cell, and a state
// cell being written by a transfer turns green.
constexpr grid::COLORREF kOwnRowColour = grid::Rgb(221, 221, 221);
constexpr grid::COLORREF kRowColour = grid::Rgb(191, 191, 191);
constexpr grid::COLORREF kTransferColour = grid::Rgb(0, 221, 0);
constexpr int kHeaderHeight = 20;
constexpr int kRowHeight = 18;
// The least widths of the device, state and date columns. A column grows to
// its widest text; the list scrolls sideways when they pass its window.
constexpr int kColumnWidths[3] = {90, 80, 70};
constexpr int kStateColumn = 1;
// The text table whose rows are indexed by SyncJobState values. Row n holds the label for state n.
constexpr int kStateTable = 8;
// Wide enough for any text: the cell's insets are what is left of it.
constexpr int kProbeWidth = 10000;

// The column width that shows `text` whole in `cell`: its extent in the
// cell's font, plus the cell's edge, margins and, on a cell that can take
// the focus, the focus frame. The list's cells are right-aligned: a text too
// wide for its column would lose its first letters.
int WidthToShow(const grid::CGridCtrl& list, const grid::CGridCellBase& cell, const std::string& text) {
  // An empty text needs no room, so it never widens a column.
  if (text.empty()) return 0;
  QFont font = list.GridFont();
  cell.GetFontHandle(&font);
  const QString shown = grid::ToDisplayText(text);
  // The probe rectangle is far wider than any text, so the measured width is the text's
  // single-line extent and is never clipped.
  const int extent = QFontMetrics(font).boundingRect(QRect(0, 0, kProbeWidth, kRowHeight), 0, shown).width();
  const grid::GridRect room = cell.TextRect({0, 0, kProbeWidth - 1, kRowHeight - 1}, !cell.IsFixedCell());
  // kProbeWidth minus the room left inside the probe cell gives the cell's total insets. If the
  // extent is 60 and the insets are 8, the column needs 68.
  return extent + kProbeWidth - room.Width();
}

QString Text(int table, int row) { return QString::fromStdString(::veltrano::trugo::TableTextUtf8(table, row)); }

QString Dotted(const Ipv4Bytes& a) { return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]); }

}  // namespace

// registry_ and link_ are declared before screen_, so they are already initialised when the screen
// is built from them.
SyncDialog::SyncDialog(DataFileSet& files, QWidget* parent, SyncSocketFactory& sockets)
    : Dialog(DialogTemplateById(kSyncTemplate), parent),
      registry_(files.root().RegistryFile()),
      link_(ReadSyncSettings(registry_)),
      grid_(0, 0, 0, 0) {
  // The grid is bound to its control before the screen exists, so any view call the screen makes
  // already reaches a live list.
  BindControl(ids::kJobList, grid_);
  SyncScreenView& view = *this;
  screen_ = std::make_unique<SyncScreen>(view, files, link_, registry_, sockets);
  // TRUGO_SYNC_TRACE=1 prints every step of the link to standard error.
  if (const char* trace = std::getenv("TRUGO_SYNC_TRACE"); trace && *trace && std::string_view(trace) != "0")
    screen_->client().SetTrace([](std::string_view line) { std::fprintf(stderr, "sync: %.*s\n", static_cast<int>(line.size()), line.data()); });
}

SyncDialog::~SyncDialog() = default;

void SyncDialog::SetUpJobList() {
  grid_.SetDefaultCellMargin(1);
  grid_.SetRowCount(1);
  grid_.SetColumnCount(3);
  grid_.SetFixedRowCount(1);
  grid_.SetFixedColumnCount(0);
  grid_.SetRowHeight(0, kHeaderHeight);
  for (int col = 0; col < 3; ++col) grid_.SetColumnWidth(col, kColumnWidths[col]);
  grid_.SetCellText(0, 0, "PDA");
  grid_.SetCellText(0, 1, std::string(::veltrano::trugo::TableText(6, 88)));
  grid_.SetCellText(0, 2, std::string(::veltrano::trugo::TableText(6, 12)));
  for (int col = 0; col < 3; ++col) WidenColumnFor(0, col);
  // Every state the list can show, so that the column keeps its width as
  // the states change.
  if (const grid::CGridCellBase* cell = grid_.GetDefaultCell(false, false)) {
    // Measures every state from 0 through kBackup and keeps the widest, so later state changes do
    // not resize the column.
    for (int state = 0; state <= static_cast<int>(SyncJobState::kBackup); ++state) {
      const int need = WidthToShow(grid_, *cell, std::string(::veltrano::trugo::TableText(kStateTable, state)));
      if (need > grid_.GetColumnWidth(kStateColumn)) grid_.SetColumnWidth(kStateColumn, need);
    }
  }
}

// Only ever grows a column. A missing cell leaves the width unchanged and returns false.
bool SyncDialog::WidenColumnFor(int row, int col) {
  const grid::CGridCellBase* cell = grid_.GetCell(row, col);
  if (cell == nullptr) return false;
  const int need = WidthToShow(grid_, *cell, cell->GetTextValue());
  if (need <= grid_.GetColumnWidth(col)) return false;
  grid_.SetColumnWidth(col, need);
  return true;
}

void SyncDialog::ShowJobRow(int row, int first_col, int last_col) {
  bool widened = false;
  // WidenColumnFor comes first in the expression, so every column is measured even after one has
  // already widened.
  for (int col = first_col; col <= last_col; ++col) widened = WidenColumnFor(row, col) || widened;
  grid_.RedrawRow(row);
  // The rows above moved with the widened column.
  if (widened) grid_.InvalidateGrid();
}

bool SyncDialog::OnInitDialog() {
  SetDlgItemText(ids::kLoad, Text(1, 23));
  SetDlgItemText(ids::kTest, Text(2, 33));
  SetUpJobList();
  // The flags are copied before InitDialog, so the screen opens in the right mode.
  screen_->setUpMode = setUpMode;
  screen_->backup = backup;
  screen_->InitDialog(OwnAddresses());
  if (QComboBox* combo = Combo(ids::kOwnAddresses)) {
    // The addresses exist only after InitDialog, and they must be in the combo before
    // UpdateData(false) selects one by index.
    for (const Ipv4Bytes& address : screen_->own_addresses()) combo->addItem(Dotted(address));
  }
  UpdateData(false);
  return true;
}

// Runs in both directions. When reading, the range checks fail the exchange, so out-of-range
// octets, ports or timeouts are refused before the screen sees them.
void SyncDialog::DoDataExchange(ui::DataExchange& dx) {
  int selected = screen_->selected_address();
  ui::DDX_CBIndex(dx, ids::kOwnAddresses, selected);
  SyncFields& fields = screen_->fields();
  for (int i = 0; i < 4; ++i) {
    ui::DDX_Text(dx, ids::kAddress[i], fields.address[i]);
    ui::DDV_MinMaxInt(dx, fields.address[i], 0, 255);
  }
  ui::DDX_Text(dx, ids::kPort, fields.port);
  ui::DDV_MinMaxInt(dx, fields.port, 1, 65535);
  ui::DDX_Text(dx, ids::kTimeout, fields.timeout);
  ui::DDV_MinMaxInt(dx, fields.timeout, 1, 99);
  QString name = QString::fromStdString(screen_->DeviceNameText());
  ui::DDX_Text(dx, ids::kDeviceName, name);
}

bool SyncDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kTest && code == ui::BN_CLICKED) {
    // Test runs only when every field passes its range check. A failed check shows the standard
    // message and leaves set-up mode as it was.
    if (UpdateData(true)) screen_->Test();
    return true;
  }
  if (id == ids::kLoad && code == ui::BN_CLICKED) {
    screen_->Load();
    return true;
  }
  // Every other command, such as OK and Cancel, falls through to the base dialog.
  return Dialog::OnCommand(id, code, lParam);
}

void SyncDialog::OnTimer(unsigned id) {
  if (id == kStepTimerId) screen_->Step();
}

void SyncDialog::ShowMessage(const std::string& text, const std::string& caption) {
  MessageBox(QString::fromStdString(text), ui::MB_OK, QString::fromStdString(caption));
}

// Returns true only when OK is chosen. Cancel and closing the box both give false.
bool SyncDialog::AskOkCancel(const std::string& text) {
  return MessageBox(QString::fromStdString(text), ui::MB_OKCANCEL, QStringLiteral("Trugo")) == ui::IDOK;
}

void SyncDialog::ShowProgress(bool visible) { ShowControl(ids::kProgress, visible); }

void SyncDialog::SetProgressRange(uint32_t total) {
  // The bar counts in int; large sets count in coarser units.
  progress_shift_ = 0;
  while ((total >> progress_shift_) > 0x7FFFFFFFu) ++progress_shift_;
  if (QProgressBar* bar = Progress(ids::kProgress)) bar->setRange(0, static_cast<int>(total >> progress_shift_));
}

void SyncDialog::SetProgressPosition(uint32_t position) {
  // Uses the shift from the last SetProgressRange, so the range must be set before any position.
  if (QProgressBar* bar = Progress(ids::kProgress)) bar->setValue(static_cast<int>(position >> progress_shift_));
}

void SyncDialog::ShowSetupMode(bool on) {
  if (on) {
    // The soft input panel is raised for typing the address, port and timeout, and lowered when
    // set-up ends.
    ui::SoftInputPanel::Raise(this);
  } else {
    ui::SoftInputPanel::Lower(this);
  }
  ShowControl(ids::kTest, on);
  // Load is hidden on entering set-up, but leaving set-up does not show it again. ShowLoadButton
  // decides that separately.
  if (on) ShowControl(ids::kLoad, false);
  ShowControl(ids::kJobList, !on);
  for (int id : {ids::kAddress[0], ids::kAddress[1], ids::kAddress[2], ids::kAddress[3], ids::kPort, ids::kTimeout})
    EnableControl(id, on);
}

void SyncDialog::ShowLoadButton(bool visible) { ShowControl(ids::kLoad, visible); }

void SyncDialog::StartStepTimer(unsigned ms) { SetTimer(kStepTimerId, ms); }

void SyncDialog::StopStepTimer() { KillTimer(kStepTimerId); }

void SyncDialog::SetJobRowCount(int rows) { grid_.SetRowCount(rows); }

// Every caller in this file passes plain_format false, so the cell's format is left as it is.
void SyncDialog::SetStatusCell(const std::string& text, grid::COLORREF colour, bool plain_format) {
  grid::GridItem item;
  item.row = cell_row_;
  item.col = cell_col_;
  item.mask = grid::mask::kText | grid::mask::kState | grid::mask::kBackColour;
  item.text = text;
  // Keeps the cell's existing state bits and adds read-only, so the user cannot edit the status
  // cells.
  item.state = grid_.GetCellState(cell_row_, cell_col_) | grid::state::kReadOnly;
  item.backColour = colour;
  if (plain_format) {
    item.mask |= grid::mask::kFormat;
    item.format = 0;
  }
  grid_.SetCellFromItem(&item);
  ++cell_col_;
}

void SyncDialog::WriteJobRow(int row, const JobRow& cells) {
  cell_row_ = row;
  // Starting at column 0, each SetStatusCell advances one column, filling device, state and date
  // in order.
  cell_col_ = 0;
  SetStatusCell(cells.device, cells.own ? kOwnRowColour : kRowColour, false);
  SetStatusCell(cells.state, kRowColour, false);
  SetStatusCell(cells.date, kRowColour, false);
  grid_.SetRowHeight(row, kRowHeight);
  ShowJobRow(row, 0, 2);
}

void SyncDialog::WriteTransferState(int row, const std::string& state_text) {
  cell_row_ = row;
  // Rewrites only the state cell, in green, leaving the device and date cells of that row
  // untouched.
  cell_col_ = kStateColumn;
  SetStatusCell(state_text, kTransferColour, false);
  ShowJobRow(row, kStateColumn, kStateColumn);
}

// The transfers block the screen as they do on the device; the pauses let the
// service close the poll before the next connection opens.
void SyncDialog::Pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

// The dialog always ends with IDOK.
void SyncDialog::Close() { EndDialog(ui::IDOK); }

}  // namespace veltrano::trugo::sync
