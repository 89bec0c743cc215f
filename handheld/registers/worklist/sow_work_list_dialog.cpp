/*
 * Shows a sow work list in a grid under a command bar whose buttons open the list menu, the
 * week-shift menu and the functions menu, and trigger editing, with an optional reader button. The
 * SowWorkList model owns the rows. After every change ShowRows or PaintRow copies the rows into
 * the grid, and each grid cell's data holds the row's sow index (columns before kColDone) or its
 * event position, which lets ModelRow find the model row again after a header sort. Grid edits
 * arrive through OnNotify and OnEndEdit. Row deletions and farm loads are deferred with timers,
 * and opening a sow card is deferred with a posted kOpenCard command that gets the sow and mode
 * through the global Card* variables. A second grid of the same size, the overlay, edits
 * transponder or DM5020 settings while the list grid is disabled, until OnOK applies it.
 */
#include "handheld/registers/worklist/sow_work_list_dialog.h"

#include <QComboBox>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/day_number.h"
#include "handheld/datastore/text_helpers.h"
#include "handheld/devices/iso_reader.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridCellCombo.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/registers/worklist/screen_text.h"
#include "handheld/registers/courses/treatment_courses.h"
#include "handheld/registers/worklist/work_list_rule_dialog.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/work_list_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/file_dialog_request.h"
#include "handheld/shell/function_keys.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/input_box_dialog.h"
#include "handheld/shell/pick_list_dialog.h"
#include "handheld/shell/sow_range_dialog.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/image_list.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {
namespace {

namespace ids = work_list_ids;
namespace cmd = work_list_commands;

constexpr int kCommandBarBitmap = 146;
constexpr int kCommandBarImageWidth = 17;
// List-menu command ids are kListMenuBase plus the entry's index in menu_entries_. Shift-menu ids
// are kShiftMenuBase + 1..3, which ChooseShift receives as shifts -1, 0 and +1.
constexpr int kListMenuBase = 40000;
constexpr int kShiftMenuBase = 41000;
// Timer ids. OnTimer kills each timer before acting, so every one fires once.
constexpr unsigned kDeleteLastRowTimer = 12346;
constexpr unsigned kEditNewRowTimer = 12347;
constexpr unsigned kFarmListTimer = 12349;
constexpr int kHeaderHeight = 22;
constexpr int kRowHeight = 18;
constexpr int kGridHeight = 191;
// The grid keeps spare rows below the list: it grows by kGrowthRows whenever
// fewer than kFreeRowsKept are left. Their data marks them as no list row.
constexpr int kGrowthRows = 10;
constexpr int kFreeRowsKept = 3;
// Written into every cell of a spare row. ModelRow treats a grid row whose sow-number cell holds
// it as no list row.
constexpr int32_t kSpareRowData = INT32_MIN;

// Example: a grid of 11 rows (header plus 10) showing 9 list rows has 11 - 1 - 9 = 1 spare row,
// fewer than 3, so it grows to 21 rows and 11 spares.
int GrownRowCount(int grid_rows, int list_rows) {
  while (grid_rows - 1 - list_rows < kFreeRowsKept) grid_rows += kGrowthRows;
  return grid_rows;
}

// The header of each column: table and row, or a fixed text.
struct Header {
  int table, row;
  const char* fixed;
};
// One entry per column, in column index order. SetUpGrid replaces the pen column's header when the
// station column is used.
constexpr Header kHeaders[kWorkListColumns] = {
    {6, 32, nullptr}, {4, 7, nullptr}, {0, 0, "#"},       {6, 42, nullptr}, {6, 37, nullptr},
    {7, 0, nullptr},  {6, 12, nullptr}, {7, 14, nullptr}, {6, 43, nullptr}, {6, 33, nullptr},
    {6, 34, nullptr}, {6, 107, nullptr}, {6, 35, nullptr}, {6, 112, nullptr}};

// Builds the menu recursively. A separator has command 0 and no text. An entry with entries of its
// own becomes a sub-menu under its text. Anything else becomes a command item with the entry's id.
ui::Menu ToMenu(const std::vector<FunctionsMenuItem>& items) {
  ui::Menu menu;
  for (const FunctionsMenuItem& item : items) {
    if (item.separator()) {
      menu.AppendSeparator();
    } else if (!item.items.empty()) {
      menu.AppendSubMenu(ScreenText(item.text), ToMenu(item.items));
    } else {
      menu.AppendItem(item.command, ScreenText(item.text));
    }
  }
  return menu;
}

}  // namespace

// The list is built from the rules run on the settings and from today's day number. The grids
// start empty and are bound to the template's controls. The reader is created here but set up only
// in OnInitDialog, once the command bar exists.
SowWorkListDialog::SowWorkListDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kWorkListTemplate), parent),
      screen_reader_(*this, files.settings().reader),
      files_(files),
      list_(files, RunWorkListRules(files.settings()), TodayDayNumber()),
      grid_(0, 0, 0, 0),
      overlay_grid_(0, 0, 0, 0) {
  BindControl(ids::kListGrid, grid_);
  BindControl(ids::kOverlayGrid, overlay_grid_);
  CreateReader();
}

SowWorkListDialog::~SowWorkListDialog() = default;

// The order of AddButton fixes the button indices 0..3 that OpenMenu, ReplaceButton and
// SetButtonImage use. The list button carries the current list's name. The grid is sized to the
// list exactly on the first show.
bool SowWorkListDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  bar_ = std::make_unique<ui::CommandBar>(
      this, ui::ImageList::FromStrip(ui::LoadBitmap(kCommandBarBitmap), kCommandBarImageWidth));
  bar_->AddButton({-1, kListMenu, ScreenText(list_.current().text), 90, nullptr});
  bar_->AddButton({12, kShiftMenu, {}, 24, nullptr});
  bar_->AddButton({10, kFunctionsMenu, {}, 0, nullptr});
  bar_->AddButton({1, kEditButton, {}, 0, nullptr});
  SetUpReader();
  bar_->show();
  SetUpGrid();
  ShowRows(RowFit::kTrim);
  return true;
}

// Both grids get the same rectangle, so the overlay covers the list grid. The -1 offset and the
// extra width push the grid borders just outside the dialog.
void SowWorkListDialog::OnSize(int width, int height) {
  Dialog::OnSize(width, height);
  grid_.setGeometry(-1, ui::CommandBar::kHeight - 1, width + 3, kGridHeight);
  overlay_grid_.setGeometry(-1, ui::CommandBar::kHeight - 1, width + 3, kGridHeight);
}

// Starts with the header row only, and ShowRows adds the list rows. The pen column shows a station
// header when the transponder file is open and the herd has no pen files.
void SowWorkListDialog::SetUpGrid() {
  grid_.SetDefaultCellMargin(0);
  grid_.SetColumnCount(kWorkListColumns);
  grid_.SetFixedRowCount(1);
  grid_.SetFixedColumnCount(0);
  grid_.SetRowCount(1);
  grid_.SetRowHeight(0, kHeaderHeight);
  grid_.SetSortOnHeaderClick(true);
  const PresenceFlags& flags = files_.flags();
  const bool station_column = files_.is_open(DataFileId::kTrans) && flags.PenFiles == 0;
  for (int c = 0; c < kWorkListColumns; ++c) {
    const Header& h = kHeaders[c];
    std::string text = h.fixed != nullptr ? h.fixed : std::string(TableText(h.table, h.row));
    if (c == kColPen && station_column) text = std::string(TableText(6, 74));
    grid_.SetCellText(0, c, text);
  }
}

// A header click can sort the grid, so grid order need not be model order. A grid row is
// identified by the sow index and event position stored in its cells. When several rows share
// both, the count of earlier grid rows with the same pair picks the match. Example: rows of sow 3
// with event -1 at grid rows 2 and 5 give seen = 1 for row 5, so it maps to the second model row
// with that pair. Returns -1 for the header, a spare row or no match.
int SowWorkListDialog::ModelRow(int grid_row) const {
  if (grid_row < 1) return -1;
  const int sow = grid_.GetCellData(grid_row, kColSowNumber);
  if (sow == kSpareRowData) return -1;
  const int event = grid_.GetCellData(grid_row, kColDone);
  const auto& rows = list_.rows();
  // Rows of one sow and one event are alike; the first free match is taken
  // in grid order.
  int seen = 0;
  for (int g = 1; g < grid_row; ++g) {
    if (grid_.GetCellData(g, kColSowNumber) == sow && grid_.GetCellData(g, kColDone) == event) ++seen;
  }
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    if (rows[static_cast<size_t>(r)].sow_index == sow && rows[static_cast<size_t>(r)].event_position == event &&
        seen-- == 0) {
      return r;
    }
  }
  return -1;
}

// Linear search through ModelRow, so the cost grows with the square of the row count. Returns -1
// when the model row is not in the grid.
int SowWorkListDialog::GridRow(int model_row) const {
  for (int g = 1; g < grid_.GetRowCount(); ++g) {
    if (ModelRow(g) == model_row) return g;
  }
  return -1;
}

// kTrim sizes the grid to the list plus the header, with no spare rows. Otherwise the grid grows
// with spare rows when the list is longer than last shown, or loses exactly the number of rows the
// list lost. Example: 5 rows shown in a 9-row grid, 3 rows now, gives 7 grid rows. Rows are
// repainted in model order, which undoes any header sort.
void SowWorkListDialog::ShowRows(RowFit fit) {
  grid_.SetRedraw(false, false);
  const auto& rows = list_.rows();
  const int filled = static_cast<int>(rows.size());
  if (fit == RowFit::kTrim) {
    grid_.SetRowCount(filled + 1);
  } else if (filled > shown_rows_) {
    grid_.SetRowCount(GrownRowCount(grid_.GetRowCount(), filled));
  } else {
    // Removed rows leave the grid; its spare rows stay.
    grid_.SetRowCount(grid_.GetRowCount() - (shown_rows_ - filled));
  }
  // The next call compares the list against this count to tell growth from removal.
  shown_rows_ = filled;
  for (int c = 0; c < kWorkListColumns; ++c) grid_.SetColumnWidth(c, list_.column_widths()[static_cast<size_t>(c)]);
  for (int r = 0; r < filled; ++r) PaintRow(r + 1, rows[static_cast<size_t>(r)]);
  // Spare rows are blank and take no typing.
  WorkListRow spare;
  for (WorkListCell& cell : spare.cells) cell.background = kCellWhite;
  for (int g = filled + 1; g < grid_.GetRowCount(); ++g) {
    PaintRow(g, spare);
    for (int c = 0; c < kWorkListColumns; ++c) grid_.SetCellData(g, c, kSpareRowData);
  }
  grid_.SetRedraw(true, true);
  // The caret goes to the first list row's parity column.
  if (!rows.empty()) grid_.SetFocusCell(1, kColParity);
  ShowStatusLines();
}

// Grid cells are reused for different rows, so the cell type, the read-only bit and the colour are
// set both ways on every paint. The data of columns before kColDone is the sow index, and from
// kColDone on it is the event position, which is what ModelRow reads back.
void SowWorkListDialog::PaintRow(int g, const WorkListRow& row) {
  grid_.SetRowHeight(g, kRowHeight);
  for (int c = 0; c < kWorkListColumns; ++c) {
    const WorkListCell& cell = row.cells[static_cast<size_t>(c)];
    if (cell.check_box) {
      grid_.SetCellType(g, c, grid::CGridCellCheck::kClass);
      if (auto* box = dynamic_cast<grid::CGridCellCheck*>(grid_.GetCell(g, c))) box->SetCheck(cell.checked, false);
    } else {
      grid_.SetCellType(g, c, grid::CGridCell::kClass);
      grid_.SetCellText(g, c, cell.text);
    }
    grid_.SetCellData(g, c, c < kColDone ? row.sow_index : static_cast<int32_t>(row.event_position));
    const uint32_t state = grid_.GetCellState(g, c);
    grid_.SetCellState(g, c, cell.read_only ? state | grid::state::kReadOnly : state & ~grid::state::kReadOnly);
    grid_.SetCellBackColour(g, c, cell.background);
  }
}

void SowWorkListDialog::ShowStatusLines() {
  SetDlgItemText(ids::kDoneLine, ScreenText(list_.StatusLine()));
  SetDlgItemText(ids::kPigletLine, ScreenText(list_.PigletStatusLine()));
}

// Returns true for an ok status. Otherwise it shows the message with the reader on standby for as
// long as the box is open, and returns false.
bool SowWorkListDialog::Report(const Status& status) {
  if (status.ok()) return true;
  const ReaderStandbyScope standby(screen_reader_);
  MessageBox(ScreenText(status.message()), ui::MB_OK | ui::MB_ICONEXCLAMATION);
  return false;
}

// The button is relabelled and the grid redrawn even when BuildList fails, so the grid shows
// whatever rows the list holds after the failure.
void SowWorkListDialog::ChooseList(const WorkListEntry& entry) {
  Report(list_.BuildList(entry));
  if (bar_) bar_->ReplaceButton(0, {-1, kListMenu, ScreenText(entry.text), 90, nullptr});
  ShowRows(RowFit::kTrim);
}

void SowWorkListDialog::ChooseShift(int shift) {
  list_.set_week_shift(shift);
  // Button images 11, 12 and 13 stand for shifts -1, 0 and +1.
  if (bar_) bar_->SetButtonImage(1, 12 + list_.week_shift());
  Report(list_.Rebuild());
  ShowRows(RowFit::kTrim);
}

// Ignored while either grid is editing. The menu for button index 0..4 is built on demand and
// attached to that button, then tracked. Typing the digit of another button closes this menu and
// opens that one afterwards through pending_menu_. Digit 5 is accepted only when the reader button
// exists. The list and shift id ranges are checked before any other positive id is passed to
// RunFunction.
void SowWorkListDialog::OpenMenu(int index) {
  if (grid_.m_bEditInProgress || overlay_grid_.m_bEditInProgress) return;
  auto menu = std::make_shared<ui::Menu>();
  switch (index) {
    case 0:
      menu_entries_ = list_.Menu();
      for (size_t i = 0; i < menu_entries_.size(); ++i) {
        menu->AppendItem(kListMenuBase + static_cast<int>(i), ScreenText(menu_entries_[i].text));
      }
      break;
    case 1:
      menu->AppendItem(kShiftMenuBase + 1, QStringLiteral("-1"));
      menu->AppendItem(kShiftMenuBase + 2, QStringLiteral(" 0"));
      menu->AppendItem(kShiftMenuBase + 3, QStringLiteral("+1"));
      break;
    case 2: *menu = ToMenu(BuildFunctionsMenu(list_)); break;
    case 3: menu->AppendItem(kEditButton, ScreenTableText(1, 12)); break;
    case 4:
      if (reader_button_ < 0) return;
      menu->AppendItem(kReaderButton, QStringLiteral("Reader"));
      break;
    default: return;
  }
  ui::CommandBarButton button = bar_->button(index);
  button.menu = menu;
  bar_->ReplaceButton(index, button);
  pending_menu_ = -1;
  const int chosen = bar_->TrackButtonMenu(index, [this, index](int ch) {
    // A digit opens the menu of that button instead.
    if (ch >= '1' && ch <= (reader_button_ < 0 ? '4' : '5') && ch - '1' != index) {
      pending_menu_ = ch - '1';
      return ui::MenuCharAction::kClose;
    }
    return ui::MenuCharAction::kIgnore;
  });
  if (chosen >= kListMenuBase && chosen < kListMenuBase + static_cast<int>(menu_entries_.size())) {
    ChooseList(menu_entries_[static_cast<size_t>(chosen - kListMenuBase)]);
  } else if (chosen > kShiftMenuBase && chosen <= kShiftMenuBase + 3) {
    // Maps 41001..41003 to shifts -1..+1.
    ChooseShift(chosen - kShiftMenuBase - 2);
  } else if (chosen == kEditButton) {
    OnEditButton();
  } else if (chosen == kReaderButton) {
    OnReaderButton();
  } else if (chosen > 0) {
    RunFunction(chosen);
  } else if (pending_menu_ >= 0) {
    OpenMenu(pending_menu_);
  }
}

// The box edits a copy of the preset. Returns nullopt unless the box ends with OK.
std::optional<std::string> SowWorkListDialog::AskText(const std::string& label, const std::string& preset) {
  std::string buffer = preset;
  InputBoxDialog box(files_, this);
  box.Prepare(label.c_str(), &buffer);
  if (box.DoModal() != ui::IDOK) return std::nullopt;
  return buffer;
}

// Opens in the user's documents folder, with a filter that shows only "*.txs" files.
ui::FileDialogRequest SowWorkListDialog::ListFileRequest() {
  return HandheldFileRequest(this, QString(), QString::fromStdString(files_.root().MyDocuments().string()),
                             ScreenTableText(3, 21) + QStringLiteral(" (*.txs)"));
}

// The reader stays on standby for the whole command. Bulk commands collect skipped rows, and each
// one is then shown in a box captioned with its sow number. Commands that end early (a cancelled
// box, save, the overlays) skip the final ShowRows. A load or load by pen trims the grid to its
// rows, even when the load reported an error.
void SowWorkListDialog::RunFunction(int command) {
  const ReaderStandbyScope standby(screen_reader_);  // its boxes and dialogs
  std::vector<SkippedSow> skipped;
  RowFit fit = RowFit::kGrow;  // a loaded list is cut to its rows
  switch (command) {
    case cmd::kRemoveDone:
    case cmd::kRemoveNotDone:
      RemoveRows(list_, command == cmd::kRemoveDone);
      break;
    case cmd::kWeaning: {
      std::string weight, pen;
      const std::string weight_label(TableText(6, 45)), pen_label(TableText(6, 40));
      InputBoxDialog box(files_, this);
      box.Prepare(weight_label.c_str(), &weight, pen_label.c_str(), &pen);
      if (box.DoModal() != ui::IDOK) return;
      Report(BulkWeaning(list_, weight, pen, &skipped));
      break;
    }
    case cmd::kSupplementary: {
      std::string code, count;
      const std::string code_label(TableText(6, 30)), count_label(TableText(6, 31));
      InputBoxDialog box(files_, this);
      box.Prepare(code_label.c_str(), &code, count_label.c_str(), &count, kInputPickCode);
      if (box.DoModal() != ui::IDOK) return;
      Report(BulkSupplementary(list_, code, count, &skipped));
      break;
    }
    case cmd::kMedicine: {
      std::string journal, amount;
      uint8_t per_pig = 0;
      const std::string journal_label(TableText(6, 32)), amount_label(TableText(6, 33)), pigs_label(TableText(6, 34));
      InputBoxDialog box(files_, this);
      box.Prepare(journal_label.c_str(), &journal, amount_label.c_str(), &amount, kInputPickJournal,
                  pigs_label.c_str(), &per_pig);
      if (box.DoModal() != ui::IDOK) return;
      // Asks with the sow's number as the label and her piglets as the preset. Whatever is typed
      // is read with atoi, so text that is not a number counts as 0.
      const AskPigs ask = [this](int row, int piglets) -> std::optional<int> {
        const std::string number(list_.data().sow_table().at(list_.rows()[static_cast<size_t>(row)].sow_index).number());
        std::optional<std::string> typed = AskText(number, std::to_string(piglets));
        if (!typed) return std::nullopt;
        return std::atoi(typed->c_str());
      };
      // The journal is read with atol, so an empty or non-numeric journal becomes 0. The "Grise"
      // box fills per_pig.
      Report(BulkMedicine(list_, {static_cast<int32_t>(std::atol(journal.c_str())), amount, per_pig != 0}, ask,
                          SowTreatmentRegistrar(), &skipped));
      break;
    }
    case cmd::kSave: {
      std::optional<QString> path = ui::CurrentUiHost().GetSaveFileName(ListFileRequest());
      if (!path || path->isEmpty()) return;
      // Appends ".txs" unless the name already ends in it, in any letter case.
      if (!path->endsWith(QStringLiteral(".txs"), Qt::CaseInsensitive)) *path += QStringLiteral(".txs");
      Report(SaveListFile(list_, path->toStdString()));
      return;
    }
    case cmd::kLoad: {
      std::optional<QString> path = ui::CurrentUiHost().GetOpenFileName(ListFileRequest());
      if (!path || path->isEmpty()) return;
      Report(LoadListFile(list_, path->toStdString()));
      fit = RowFit::kTrim;
      break;
    }
    case cmd::kLoadByPen:
      if (std::optional<std::string> pen = AskText(std::string(TableText(6, 37)))) {
        LoadByPen(list_, *pen);
        fit = RowFit::kTrim;
      }
      break;
    case cmd::kSetPen:
      if (std::optional<std::string> pen = AskText(std::string(TableText(6, 37)))) Report(SetPenOfListed(list_, *pen));
      break;
    case cmd::kSetFarm:
      if (std::optional<std::string> farm = AskText(std::string(TableText(6, 66)))) {
        // The farm is read with atoi and narrowed to 16 bits.
        Report(SetFarmOfListed(list_, static_cast<int16_t>(std::atoi(farm->c_str()))));
      }
      break;
    case cmd::kCreate: {
      SowRangeDialog range(this);
      // The range dialog starts at the highest numeric sow number plus one.
      range.sowNumber = NextFreeSowNumber(files_.sow_table());
      if (range.DoModal() != ui::IDOK) return;
      Report(CreateSows(list_, {range.sowNumber, range.count, range.edit != 0}, [this](int index) {
        CardSowIndex = index;
        CardOpenMode = 1;
        // The card's delete cancels it instead, and a cancelled card ends
        // the series.
        CardCancelOnDelete = 1;
        // The result starts as OK, so a card that leaves it unset counts as accepted and the
        // series goes on.
        SowCardEnd end{ui::IDOK, 0};
        RunCardWithReader(&end);
        CardCancelOnDelete = 0;
        return end.result != ui::IDCANCEL;
      }));
      break;
    }
    case cmd::kTransponder:
      OpenOverlay(TransponderOverlayKind(files_.flags().StationFiles));
      return;
    case cmd::kDm5020:
      OpenOverlay(kOverlayDm5020);
      return;
    default:
      return;
  }
  // Each reason can hold several lines. Rows index the list as it stands after the bulk command.
  for (const SkippedSow& s : skipped) {
    const std::string number(list_.data().sow_table().at(list_.rows()[static_cast<size_t>(s.row)].sow_index).number());
    MessageBox(ScreenText(s.reason), ui::MB_OK, ScreenText(number));
  }
  ShowRows(fit);
}

// Acts only while the grid is not editing, and what it does depends on the list's kind. A rule
// list reopens the rule's entry after the editor closes, or the first entry when that rule is no
// longer in the menu. A medicine list opens the card with no sow in mode -555 and then rebuilds. A
// find list appends an empty row, puts the caret in its sow-number cell, and lets the timer start
// the edit.
void SowWorkListDialog::OnEditButton() {
  if (grid_.m_bEditInProgress) return;
  switch (list_.current().kind) {
    case WorkListKind::kRule: {
      {
        const ReaderStandbyScope standby(screen_reader_);
        WorkListRuleDialog editor(files_, this);
        editor.SelectRule(list_.rule_list(), list_.current().rule_index);
        editor.DoModal();
      }
      // The rule's name or window may have changed.
      const std::vector<WorkListEntry> entries = list_.Menu();
      for (const WorkListEntry& e : entries) {
        if (e.kind == WorkListKind::kRule && e.rule_list == list_.rule_list() &&
            e.rule_index == list_.current().rule_index) {
          ChooseList(e);
          return;
        }
      }
      ChooseList(entries.front());
      return;
    }
    case WorkListKind::kMedicine:
      CardSowIndex = -1;
      CardOpenMode = -555;
      PenScreenMode = 0;
      PenScreenPen = 0;
      files_.remembered_texts();
      RunCardWithReader();
      Report(list_.Rebuild());
      ShowRows(RowFit::kTrim);
      return;
    case WorkListKind::kFind: {
      const int row = list_.AddRow(-1, -1, -1, "");
      ShowRows();
      grid_.SetFocusCell(row + 1, kColSowNumber);
      SetTimer(kEditNewRowTimer, 10);
      return;
    }
    default:
      return;
  }
}

// A negative row is ignored. Posting kOpenCard makes the card open after the current grid
// notification has returned, and card_row_ remembers the row for it.
void SowWorkListDialog::OpenCardOn(int model_row, int mode) {
  if (model_row < 0) return;
  card_row_ = model_row;
  CardSowIndex = list_.rows()[static_cast<size_t>(model_row)].sow_index;
  CardOpenMode = mode;
  PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kOpenCard, 0), 0);
}

bool SowWorkListDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  switch (id) {
    case kListMenu: OpenMenu(0); return true;
    case kShiftMenu: OpenMenu(1); return true;
    case kFunctionsMenu: OpenMenu(2); return true;
    case kEditButton: OnEditButton(); return true;
    case kReaderButton: OnReaderButton(); return true;
    case kOpenCard: {
      // The row may be gone by the time the posted command arrives.
      if (card_row_ < 0 || card_row_ >= static_cast<int>(list_.rows().size())) return true;
      const WorkListRow& row = list_.rows()[static_cast<size_t>(card_row_)];
      const int sow = row.sow_index;
      // The piglets before the card give the difference to add to the list's counters afterwards.
      const int piglets_before = list_.data().sow_table().at(sow).piglets_with_sow();
      TreatmentChanged = 0;
      SowCardEnd end;
      RunCardWithReader(&end);
      CardSowIndex = sow;
      // When the card left mode 0, or a medicine list's treatment changed, the row alone can't be
      // patched, so the whole list is rebuilt.
      if (end.mode_left == 0 || (list_.medicine_list() && TreatmentChanged != 0)) {
        Report(list_.Rebuild());
        ShowRows(RowFit::kTrim);
        return true;
      }
      const int difference = list_.data().sow_table().at(sow).piglets_with_sow() - piglets_before;
      // Example: piglets going from 12 to 10 subtract 2 from the piglet total, and also from the
      // done piglets when the row is ticked.
      if (list_.CountsPiglets() && difference != 0) {
        list_.AddToPiglets(difference);
        if (row.checked()) list_.AddToDone(0, difference);
      }
      // The person typed in the row is passed back in so the refill keeps it.
      list_.RefillRow(card_row_, row.cells[kColPerson].text);
      const int g = GridRow(card_row_);
      if (g > 0) PaintRow(g, list_.rows()[static_cast<size_t>(card_row_)]);
      grid_.InvalidateGrid();
      ShowStatusLines();
      return true;
    }
    default:
      return Dialog::OnCommand(id, code, lParam);
  }
}

// Notifications from the overlay grid go to OnOverlayEndEdit, and Escape there applies the overlay
// through OnOK. For the list grid, the reader pauses when an edit begins and resumes only when
// OnEndEdit accepts the edit (answer 0). An answer of -1 keeps the cell in edit and leaves the
// reader paused. Activating a row of an unfilled or spare row does nothing.
ui::LRESULT SowWorkListDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (header == nullptr) return Dialog::OnNotify(id, header);
  const auto* notify = static_cast<const grid::GridNotify*>(header);
  if (id == ids::kOverlayGrid) {
    if (header->code == grid::GRIDN_ENDEDIT) return OnOverlayEndEdit(notify->iRow, notify->iColumn);
    if (header->code == grid::GRIDN_ESCAPE) OnOK();
    return 0;
  }
  if (id != ids::kListGrid) return Dialog::OnNotify(id, header);
  switch (header->code) {
    case grid::GRIDN_BEGINEDIT: screen_reader_.Pause(false); return 0;
    case grid::GRIDN_ENDEDIT: {
      const ui::LRESULT answer = OnEndEdit(notify->iRow, notify->iColumn);
      if (answer == 0) screen_reader_.Resume();
      return answer;
    }
    case grid::GRIDN_ESCAPE: OnOK(); return 0;
    case grid::GRIDN_ACTIVATE: {
      const int r = ModelRow(notify->iRow);
      if (r < 0 || list_.rows()[static_cast<size_t>(r)].sow_index < 0) return 0;
      const int c = notify->iColumn;
      if (list_.medicine_list() && c == kColJournal) {
        // The journal entry is shown for viewing; the course keeps its own.
        int32_t journal = std::atoi(list_.rows()[static_cast<size_t>(r)].cells[kColJournal].text.c_str());
        PickListDialog pick(files_, this);
        pick.PickJournal(&journal);
        pick.DoModal();
        return 0;
      }
      const bool rule_list = list_.current().kind == WorkListKind::kRule;
      // Card mode by the cell activated: -5 on a medicine list, -4 in the piglets column, -3 on
      // lists other than rule lists or in the parity or date column, and -6 for the other columns
      // of a rule list.
      const int mode = list_.medicine_list()                     ? -5
                       : c == kColPiglets                        ? -4
                       : !rule_list || c == kColParity || c == kColDate ? -3
                                                                 : -6;
      OpenCardOn(r, mode);
      return 0;
    }
    default: return 0;
  }
}

// Returning -1 refuses the edit. For the sow-number cell of an unfilled row, a cancelled or empty
// entry schedules removal of the last row by timer rather than inside the notification. On a row
// added by the edit button, "-" plus a number (for example "-4" sets farm 4) replaces the row with
// every sow of that farm. Any other text is looked up, and only a row added by the edit button
// adds one to the total.
ui::LRESULT SowWorkListDialog::OnEndEdit(int g, int column) {
  const int r = ModelRow(g);
  if (r < 0) return 0;
  WorkListRow& row = list_.row(r);
  if (column == kColSowNumber && row.sow_index < 0) {
    if (!grid_.m_bLastEditAccepted) {
      SetTimer(kDeleteLastRowTimer, 20);
      return 0;
    }
    std::string typed = grid_.GetCellText(g, column);
    TrimSpaces(typed);
    if (typed.empty()) {
      SetTimer(kDeleteLastRowTimer, 20);
      return 0;
    }
    if (typed[0] == '-' && new_row_) {
      new_row_ = false;
      farm_typed_ = static_cast<int16_t>(std::atoi(typed.c_str() + 1));
      SetTimer(kFarmListTimer, 20);
      return 0;
    }
    SowTable& table = files_.sow_table();
    const int index = table.FindSowIndex(typed);
    if (!table.SowFound()) {
      // "Soen findes ikke", captioned with the number; it stays for correction.
      MessageBox(ScreenTableText(3, 3), ui::MB_OK, ScreenText(typed));
      return -1;
    }
    row.sow_index = index;
    row.action = 0;
    list_.RefillRow(r, "");
    // The new sow's piglets are added to the piglet total at once.
    list_.AddToPiglets(table.at(index).piglets_with_sow());
    if (new_row_) {
      new_row_ = false;
      list_.AddToTotal(1);
    }
    PaintRow(g, row);
    ui::SoftInputPanel::Lower(&grid_);
    ShowStatusLines();
    return 0;
  }
  // The other columns act only on accepted edits of filled rows.
  if (!grid_.m_bLastEditAccepted || row.sow_index < 0) return 0;
  if (list_.medicine_list()) {
    auto* box = dynamic_cast<grid::CGridCellCheck*>(grid_.GetCell(g, column));
    // Only a ticked box in the done column counts as ticked. Other columns pass their text.
    const bool ticked = column == kColDone && box != nullptr && box->GetCheck();
    CourseFileSteps steps(files_);
    if (!Report(list_.EditMedicine(r, column, grid_.GetCellText(g, column), ticked, steps))) {
      // A refused value in another column stays in edit. A refused tick is undone in the box
      // instead.
      if (column != kColDone) return -1;
      if (box != nullptr) box->SetCheck(!ticked, false);
    }
    PaintRow(g, list_.rows()[static_cast<size_t>(r)]);
    grid_.RedrawRow(g);
    ShowStatusLines();
    return 0;
  }
  if (column == kColDone) {
    auto* box = dynamic_cast<grid::CGridCellCheck*>(grid_.GetCell(g, column));
    const bool ticked = box != nullptr && box->GetCheck();
    // A refused tick is undone in the box. Either way the row is repainted from the model.
    if (!Report(list_.TickRow(r, ticked)) && box != nullptr) box->SetCheck(!ticked, false);
    PaintRow(g, row);
    ShowStatusLines();
    grid_.RedrawRow(g);
    const WorkListRule* rule = list_.rule();
    // After a tick, a rule's work action of 2 or more opens the card in mode action - 1. For
    // example, action 3 opens mode 2.
    if (ticked && rule != nullptr && rule->WorkAction() >= 2) OpenCardOn(r, rule->WorkAction() - 1);
    return 0;
  }
  if (column == kColPerson) {
    if (!Report(list_.EditPerson(r, grid_.GetCellText(g, column)))) return -1;
    ui::SoftInputPanel::Lower(&grid_);
    return 0;
  }
  return 0;
}

// edit-new-row marks the next sow-number entry as belonging to the row the edit button added, and
// starts the edit with F2. delete-last-row removes the last row only while it is still unfilled.
// The farm timer drops that unfilled row and appends a row for every sow in the table whose farm
// matches, in table order, adding one to the total for each.
void SowWorkListDialog::OnTimer(unsigned id) {
  KillTimer(id);
  switch (id) {
    case kEditNewRowTimer:
      new_row_ = true;
      grid_.PostMessage(ui::WM_KEYDOWN, ui::VK_F2, 0);
      return;
    case kDeleteLastRowTimer:
      if (!list_.rows().empty() && list_.rows().back().sow_index < 0) list_.RemoveRow(static_cast<int>(list_.rows().size()) - 1);
      new_row_ = false;
      ShowRows();
      return;
    case kFarmListTimer: {
      if (!list_.rows().empty() && list_.rows().back().sow_index < 0) list_.RemoveRow(static_cast<int>(list_.rows().size()) - 1);
      const SowTable& table = files_.sow_table();
      for (int i = 0; i < table.size(); ++i) {
        if (table.at(i).farm() == farm_typed_) {
          list_.AddRow(i, -1, 0, "");
          list_.AddToTotal(1);
        }
      }
      ShowRows();
      return;
    }
    default:
      return;
  }
}

// Function keys are translated first. Enter and Escape are dispatched straight to their target,
// and to the overlay grid while the overlay is open. '#' or F1 posts the list-menu command unless
// a grid is editing. Only every second F2 hotkey message acts: it moves on with Tab inside the
// list grid, or to the next control elsewhere.
bool SowWorkListDialog::PreTranslateMessage(const ui::Message& msg) {
  if (TranslateFunctionKey(msg)) return true;
  const bool editing = grid_.m_bEditInProgress || overlay_grid_.m_bEditInProgress;
  if (msg.message == ui::WM_KEYDOWN && (msg.wParam == ui::VK_RETURN || msg.wParam == ui::VK_ESCAPE)) {
    ui::Message routed = msg;
    // While the overlay is shown these keys are its own, wherever the focus
    // was left (a box closed before it opened hands the focus elsewhere).
    const bool in_overlay = msg.target == &overlay_grid_ || overlay_grid_.isAncestorOf(msg.target);
    if (overlay_.is_open() && !in_overlay) routed.target = &overlay_grid_;
    DispatchDirect(routed);
    return true;
  }
  if ((msg.message == ui::WM_CHAR && msg.wParam == '#') ||
      (msg.message == ui::WM_HOTKEY && msg.wParam == ui::VK_F1)) {
    if (!editing) PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kListMenu, 0), 0);
    return true;
  }
  if (msg.message == ui::WM_HOTKEY && msg.wParam == ui::VK_F2) {
    if (++f2_presses_ % 2 == 0 && !editing) {
      if (GetFocusId() == ids::kListGrid) {
        grid_.PostMessage(ui::WM_KEYDOWN, ui::VK_TAB, 0);
      } else {
        NextDlgCtrl();
      }
    }
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

// An open overlay is applied, unless its grid is editing, and the dialog stays open. A list other
// than a rule or medicine list that has rows asks for confirmation first. The ISO reader is
// detached only when this window owns it.
void SowWorkListDialog::OnOK() {
  if (overlay_.is_open()) {
    if (!overlay_grid_.m_bEditInProgress) ApplyOverlay();
    return;
  }
  if (grid_.m_bEditInProgress) return;
  const WorkListKind kind = list_.current().kind;
  if (kind != WorkListKind::kRule && kind != WorkListKind::kMedicine && !list_.rows().empty()) {
    if (MessageBox(ScreenTableText(3, 30), ui::MB_OKCANCEL, ScreenTableText(3, 21)) != ui::IDOK) return;
  }
  if (theIsoReader != nullptr && theIsoReader->owner() == hwnd()) theIsoReader->Detach(false);
  EndDialog(ui::IDOK);
}

// Disables the list grid and fills the overlay grid with three columns: the tick, the label and
// the value, with headers from table 2, rows 27..29. The caret starts in the value column of row 1
// for DM5020 and row 2 otherwise.
void SowWorkListDialog::OpenOverlay(int kind) {
  overlay_.Open(kind);
  grid_.setEnabled(false);
  overlay_grid_.SetDefaultCellMargin(0);
  overlay_grid_.SetColumnCount(3);
  overlay_grid_.SetFixedRowCount(1);
  overlay_grid_.SetRowCount(overlay_.row_count() + 1);
  const int widths[3] = {28, 34, 60};
  for (int c = 0; c < 3; ++c) {
    overlay_grid_.SetColumnWidth(c, widths[c]);
    overlay_grid_.SetCellText(0, c, std::string(TableText(2, 27 + c)));
  }
  overlay_grid_.SetRowHeight(0, kHeaderHeight);
  ShowOverlayRows();
  ShowControl(ids::kOverlayGrid, true);
  overlay_grid_.setFocus();
  overlay_grid_.SetFocusCell(kind == kOverlayDm5020 ? 1 : 2, 2);
}

// For each field: a tick box in column 0 and a read-only grey label in column 1. Column 2 holds a
// check box, a drop-down list of colours (converted only once, while the cell is not yet a combo),
// or text. Fixed fields are made read-only and grey.
void SowWorkListDialog::ShowOverlayRows() {
  overlay_grid_.SetRedraw(false, false);
  const std::vector<OverlayField>& fields = OverlayFields(overlay_.kind());
  for (int r = 0; r < overlay_.row_count(); ++r) {
    const int g = r + 1;
    const OverlayField& f = fields[static_cast<size_t>(r)];
    overlay_grid_.SetRowHeight(g, kRowHeight);
    overlay_grid_.SetCellType(g, 0, grid::CGridCellCheck::kClass);
    if (auto* box = dynamic_cast<grid::CGridCellCheck*>(overlay_grid_.GetCell(g, 0))) box->SetCheck(overlay_.ticked(r), false);
    overlay_grid_.SetCellText(g, 1, std::string(f.label));
    overlay_grid_.SetCellState(g, 1, overlay_grid_.GetCellState(g, 1) | grid::state::kReadOnly);
    overlay_grid_.SetCellBackColour(g, 1, kCellGrey);
    if (f.cell == OverlayCell::kCheck) {
      overlay_grid_.SetCellType(g, 2, grid::CGridCellCheck::kClass);
      if (auto* box = dynamic_cast<grid::CGridCellCheck*>(overlay_grid_.GetCell(g, 2))) box->SetCheck(overlay_.value(r) != 0, false);
    } else {
      if (f.cell == OverlayCell::kColour && dynamic_cast<grid::CGridCellCombo*>(overlay_grid_.GetCell(g, 2)) == nullptr) {
        // The colour is chosen from the list, never typed.
        overlay_grid_.SetCellType(g, 2, grid::CGridCellCombo::kClass);
        if (auto* combo = dynamic_cast<grid::CGridCellCombo*>(overlay_grid_.GetCell(g, 2))) {
          combo->SetChoices(files_.VelosColours());
          combo->SetComboStyle(grid::CBS_DROPDOWNLIST);
        }
      }
      overlay_grid_.SetCellText(g, 2, overlay_.ValueText(r, files_.VelosColours()));
      if (f.cell == OverlayCell::kFixed) {
        overlay_grid_.SetCellState(g, 2, overlay_grid_.GetCellState(g, 2) | grid::state::kReadOnly);
        overlay_grid_.SetCellBackColour(g, 2, kCellGrey);
      }
    }
  }
  overlay_grid_.SetRedraw(true, true);
}

// Row r of the overlay is grid row r + 1. Only accepted edits of the tick column and the value
// column count. A value EnterValue rejects returns -1. After any value change every overlay row is
// repainted.
ui::LRESULT SowWorkListDialog::OnOverlayEndEdit(int g, int column) {
  const int r = g - 1;
  if (r < 0 || r >= overlay_.row_count() || !overlay_grid_.m_bLastEditAccepted) return 0;
  auto* box = dynamic_cast<grid::CGridCellCheck*>(overlay_grid_.GetCell(g, column));
  if (column == 0) {
    overlay_.SetTicked(r, box != nullptr && box->GetCheck());
    return 0;
  }
  if (column != 2) return 0;
  if (box != nullptr) {
    overlay_.SetCheck(r, box->GetCheck());
  } else if (!overlay_.EnterValue(r, overlay_grid_.GetCellText(g, column), files_.VelosColours())) {
    return -1;  // the old value comes back
  }
  ShowOverlayRows();
  return 0;
}

// The refused list holds sow table indices, and each one is reported with a box captioned with
// that sow's number. The overlay is then hidden, and the list grid is re-enabled, redrawn and
// given the focus.
void SowWorkListDialog::ApplyOverlay() {
  std::vector<int> refused;
  Report(overlay_.Apply(list_, &refused));
  for (int sow : refused) {
    MessageBox(ScreenText(std::string(TableText(3, 7))), ui::MB_OK,
               ScreenText(list_.data().sow_table().at(sow).number()));
  }
  ShowControl(ids::kOverlayGrid, false);
  grid_.setEnabled(true);
  ShowRows();
  grid_.setFocus();
}

}  // namespace veltrano::trugo
