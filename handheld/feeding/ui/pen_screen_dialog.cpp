/*
 * Drives a pen screen's three grids from a PenScreenModel: the overview list, one pen's detail and
 * a sub-grid, stacked over the same area. When there is more than one pen, a command bar and a
 * view combo sit above the list. OnInitDialog builds the derived screen's table, then the model
 * over it, and fills either the list or, for a single pen, the detail at once. Grid notifications,
 * the view combo and the pen buttons go to the model first. The dialog then refills only what the
 * model's answer touched and calls ShowLevel to show, enable and focus the grid of the model's
 * level. OK steps back one level until the model says the screen closes; each model failure is
 * shown in a message box through Failed.
 */
#include "handheld/feeding/ui/pen_screen_dialog.h"

#include <QComboBox>

#include "handheld/datastore/data_file_set.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/feeding_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/input_box_dialog.h"
#include "platform/base/text.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/image_list.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace ids = feeding_ids;

namespace {

// The command bar's images are cut from this bitmap strip at 17 pixels each, and images 8 and 9
// are the previous and next pen buttons.
constexpr int kCommandBarBitmap = 146;
constexpr int kCommandBarImageWidth = 17;
constexpr int kPreviousImage = 8;
constexpr int kNextImage = 9;
// Height of the list grid; OnSize gives the detail grid the same geometry.
constexpr int kListHeight = 190;

// Writes one PenCell into a grid cell: its text, read-only state, background, edit limit and
// whether it is a drop-down list.
void ApplyCell(grid::CGridCtrl& g, int row, int column, const PenCell& cell) {
  grid::GridItem item;
  item.row = row;
  item.col = column;
  item.mask = grid::mask::kText | grid::mask::kState | grid::mask::kBackColour | grid::mask::kEditLimit;
  item.text = cell.text;
  // Only the read-only bit of the cell's current state is replaced; its other state bits are kept.
  item.state = (g.GetCellState(row, column) & ~grid::state::kReadOnly) | (cell.read_only ? grid::state::kReadOnly : 0);
  item.backColour = cell.grey ? grid::kLockedBackColour : 0xFFFFFF;
  item.editLimit = static_cast<int16_t>(cell.edit_limit);
  // A cell with choices is a drop-down list (DM6000 "Status").
  const bool combo = !cell.choices.empty();
  // The cell type is swapped only when it differs, so a cell of the right type keeps its object; a
  // combo cell's choices and style are still set on every call.
  if (combo != (dynamic_cast<grid::CGridCellCombo*>(g.GetCell(row, column)) != nullptr)) {
    g.SetCellType(row, column, combo ? grid::CGridCellCombo::kClass : grid::CGridCell::kClass);
  }
  if (auto* list = dynamic_cast<grid::CGridCellCombo*>(g.GetCell(row, column))) {
    list->SetChoices(cell.choices);
    list->SetComboStyle(grid::CBS_DROPDOWNLIST);
  }
  g.SetCellFromItem(&item);
}

}  // namespace

// The grids start with no size until OnSize places them, and mode_ and pen_ hold the globals'
// values at construction for the model made in OnInitDialog.
PenScreenDialog::PenScreenDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kPenScreenTemplate), parent),
      files_(files),
      records_(files),
      mode_(PenScreenMode),
      pen_(PenScreenPen),
      list_(0, 0, 0, 0),
      detail_(0, 0, 0, 0),
      sub_(0, 0, 0, 0) {
  // Binding ties each grid object to its template control, so the grid notifications arrive in
  // OnNotify under these ids.
  BindControl(ids::kPenList, list_);
  BindControl(ids::kPenDetail, detail_);
  BindControl(ids::kPenSubGrid, sub_);
}

PenScreenDialog::~PenScreenDialog() = default;

bool PenScreenDialog::Failed(const Status& status) {
  if (status.ok()) return false;
  MessageBox(QString::fromStdString(status.message()), ui::MB_OK | ui::MB_ICONEXCLAMATION);
  return true;
}

bool PenScreenDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // table_ must exist before the model, which is given a reference to it; an Open failure is
  // shown, but the screen still sets itself up.
  table_ = CreateTable();
  model_ = std::make_unique<PenScreenModel>(*table_, records_, mode_, pen_);
  Failed(model_->Open());
  for (grid::CGridCtrl* g : {&list_, &detail_, &sub_}) g->SetDefaultCellMargin(0);
  detail_.SetColumnCount(4);
  const std::array<int, 4> widths = table_->DetailColumnWidths();
  for (int c = 0; c < 4; ++c) detail_.SetColumnWidth(c, widths[static_cast<size_t>(c)]);
  // With a single pen there is nothing to choose from: the view combo and the list are hidden, no
  // command bar is made (bar_ stays null, so OnSize puts the list at the top) and the detail is
  // filled at once.
  if (model_->single_pen()) {
    ShowControl(ids::kPenView, false);
    ShowControl(ids::kPenList, false);
    FillDetail();
  } else {
    SetUpCommandBar();
    FillList();
    // Focus starts on the model's start row in column 1, scrolled into view.
    const int row = model_->StartRow();
    list_.SetFocusCell(row, 1);
    list_.EnsureVisible(row, 1);
  }
  ShowLevel();
  // The grids are laid out only after bar_ is known to exist or not, because the list's top
  // depends on it.
  OnSize(client_area()->width(), client_area()->height());
  if (const std::string title = ScreenTitle(); !title.empty()) SetNavigationBarText(QString::fromStdString(title));
  // The focus stays where ShowLevel put it (the list or the pen's detail),
  // not on the view combo, the first control that takes it: the keys are
  // for the grid.
  return false;
}

// The pen buttons are added only when the derived screen asks for them; the view combo gets one
// entry per table view, is set to the model's view and is moved into the bar.
void PenScreenDialog::SetUpCommandBar() {
  bar_ = std::make_unique<ui::CommandBar>(
      this, ui::ImageList::FromStrip(ui::LoadBitmap(kCommandBarBitmap), kCommandBarImageWidth));
  if (HasPenButtons()) {
    bar_->AddButton({kPreviousImage, ids::kPreviousPen});
    bar_->AddButton({kNextImage, ids::kNextPen});
  }
  bar_->show();
  if (QComboBox* combo = Combo(ids::kPenView)) {
    combo->clear();
    for (int v = 0; v < table_->view_count(); ++v) combo->addItem(grid::ToDisplayText(table_->ViewText(v)));
    combo->setCurrentIndex(model_->view());
    bar_->PlaceControl(*combo);
  }
}

// Rebuilds the whole list with redraw off: row 0 holds the headers, row 1 the filter row, and pen
// rows start at kFirstPenRow.
void PenScreenDialog::FillList() {
  list_.SetRedraw(false, false);
  const std::vector<int> cols = model_->columns();
  list_.SetRowCount(model_->grid_row_count());
  list_.SetColumnCount(static_cast<int>(cols.size()));
  list_.SetFixedRowCount(kFirstPenRow);
  // Never asks for more fixed columns than the current view has columns.
  list_.SetFixedColumnCount(std::min(table_->fixed_columns(), static_cast<int>(cols.size())));
  list_.SetRowHeight(0, 19);
  list_.SetRowHeight(1, 18);
  for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
    list_.SetColumnWidth(c, model_->ColumnWidth(c));
    list_.SetCellText(0, c, model_->HeaderText(c));
    list_.SetCellText(1, c, model_->FilterRowText(c));
  }
  for (int row = kFirstPenRow; row < model_->grid_row_count(); ++row) {
    list_.SetRowHeight(row, 17);
    FillListRow(row);
  }
  list_.SetRedraw(true, true);
}

// Grid rows the model has no pen row for are left untouched.
void PenScreenDialog::FillListRow(int grid_row) {
  const PenListRow* row = model_->pen_row(grid_row);
  if (row == nullptr) return;
  for (int c = 0; c < static_cast<int>(row->cells.size()); ++c) ApplyCell(list_, grid_row, c, row->cells[c]);
  // Column 0 carries the pen as cell data and column 1, when the row has one, the record index.
  list_.SetCellData(grid_row, 0, row->pen);
  if (row->cells.size() > 1) list_.SetCellData(grid_row, 1, row->record_index);
  list_.RedrawRow(grid_row);
}

// layout and cells are indexed by the same row, so the model must give at least as many layout
// rows as cell rows; the four columns were set in OnInitDialog.
void PenScreenDialog::FillDetail() {
  const std::vector<PenDetailRow> layout = model_->DetailRows();
  const auto cells = model_->DetailCells();
  detail_.SetRedraw(false, false);
  detail_.SetRowCount(static_cast<int>(cells.size()));
  detail_.SetFixedRowCount(0);
  detail_.SetFixedColumnCount(0);
  for (int r = 0; r < static_cast<int>(cells.size()); ++r) {
    detail_.SetRowHeight(r, layout[static_cast<size_t>(r)].height);
    for (int c = 0; c < 4; ++c) ApplyCell(detail_, r, c, cells[static_cast<size_t>(r)][static_cast<size_t>(c)]);
  }
  detail_.SetRedraw(true, true);
}

// The column count follows the table's widths, so model cells beyond them are dropped, and rows
// past the table's heights keep their current height.
void PenScreenDialog::FillSubGrid() {
  const auto cells = model_->SubGridCells();
  const std::vector<int> heights = table_->SubGridRowHeights();
  const std::vector<int> widths = table_->SubGridColumnWidths();
  sub_.SetRedraw(false, false);
  sub_.SetRowCount(static_cast<int>(cells.size()));
  sub_.SetColumnCount(static_cast<int>(widths.size()));
  sub_.SetFixedRowCount(0);
  sub_.SetFixedColumnCount(0);
  for (size_t c = 0; c < widths.size(); ++c) sub_.SetColumnWidth(static_cast<int>(c), widths[c]);
  for (size_t r = 0; r < cells.size(); ++r) {
    if (r < heights.size()) sub_.SetRowHeight(static_cast<int>(r), heights[r]);
    for (size_t c = 0; c < cells[r].size() && c < widths.size(); ++c) {
      ApplyCell(sub_, static_cast<int>(r), static_cast<int>(c), cells[r][c]);
    }
  }
  sub_.SetRedraw(true, true);
}

// The list stays visible at every level and only its enabled state changes; under a sub-grid
// opened from the detail, the detail stays shown but disabled, so only the top grid takes input.
void PenScreenDialog::ShowLevel() {
  const PenScreenModel::Level level = model_->level();
  const bool list = level == PenScreenModel::Level::kList;
  const bool detail_shown = level == PenScreenModel::Level::kDetail ||
                            (level == PenScreenModel::Level::kSubGrid && model_->sub_grid_from_detail());
  const bool sub = level == PenScreenModel::Level::kSubGrid;
  ShowControl(ids::kPenDetail, detail_shown);
  ShowControl(ids::kPenSubGrid, sub);
  EnableControl(ids::kPenList, list);
  EnableControl(ids::kPenView, list);
  EnableControl(ids::kPenDetail, detail_shown && !sub);
  if (sub) {
    sub_.raise();
    sub_.SetFocusCell(1, 1);
    sub_.setFocus();
  } else if (detail_shown) {
    detail_.raise();
    const std::array<int, 2> focus = table_->DetailFocus(model_->single_pen());
    // The table's focus row is clamped to the detail's last row, for pens with fewer detail rows.
    detail_.SetFocusCell(std::min(focus[0], detail_.GetRowCount() - 1), focus[1]);
    detail_.setFocus();
  } else {
    list_.setFocus();
  }
}

// Row 1 is the filter row: column 0 asks for a pen number to jump to, a column with a filter field
// asks for its filter, and other columns do nothing. Other rows go to the model, which decides
// what opens.
void PenScreenDialog::OnListActivate(int row, int column) {
  if (row == 1) {
    if (column == 0) {
      AskPenNumber();
    } else if (model_->FilterField(column)) {
      AskFilter(column);
    }
    return;
  }
  Result<PenAction> action = model_->ActivateListCell(row, column);
  if (!action.ok()) {
    Failed(action.status());
    return;
  }
  switch (*action) {
    case PenAction::kOpenDetail:
      FillDetail();
      ShowLevel();
      break;
    case PenAction::kOpenSubGrid:
      FillSubGrid();
      ShowLevel();
      break;
    case PenAction::kNothing:
      break;
    // Any other action belongs to the derived screen.
    default:
      OnPenAction(*action);
      break;
  }
}

void PenScreenDialog::AskPenNumber() {
  std::string typed;
  InputBoxDialog box(files_, this);
  const std::string label(TableText(6, 37));
  box.Prepare(label.c_str(), &typed);
  if (box.DoModal() != ui::IDOK) return;
  // The row comes from the model for the number LeadingInteger takes from the typed text; the
  // focus column is kept when the focus is valid, else column 1.
  const int row = model_->RowOfPenAtLeast(static_cast<int>(LeadingInteger(typed)));
  const grid::CellId focus = list_.GetFocusCell();
  list_.SetFocusCell(row, focus.IsValid() ? focus.col : 1);
  list_.EnsureVisible(row, 1);
}

// The prompt is the column's header text; the list is refilled only when the model takes the
// filter.
void PenScreenDialog::AskFilter(int column) {
  std::string typed;
  InputBoxDialog box(files_, this);
  const std::string label = model_->HeaderText(column);
  box.Prepare(label.c_str(), &typed);
  if (box.DoModal() != ui::IDOK) return;
  if (Failed(model_->SetFilter(column, typed))) return;
  FillList();
}

// An edit that was not accepted changes nothing. The row is refilled even after a failed store, so
// its cells show what the model holds rather than what was typed.
void PenScreenDialog::OnListEndEdit(int row, int column) {
  if (!list_.m_bLastEditAccepted) return;
  Result<PenStoreResult> stored = model_->StoreListEdit(row, column, list_.GetCellText(row, column));
  if (!stored.ok()) Failed(stored.status());
  FillListRow(row);
}

// kOpenDetail is ignored here because the detail is already open.
void PenScreenDialog::OnDetailActivate(int row, int column) {
  const PenAction action = model_->ActivateDetailCell(row, column);
  if (action == PenAction::kOpenSubGrid) {
    FillSubGrid();
    ShowLevel();
  } else if (action != PenAction::kNothing && action != PenAction::kOpenDetail) {
    OnPenAction(action);
  }
}

// When the store reports rebuild, the whole detail is refilled; otherwise only the edited cell is
// redrawn.
void PenScreenDialog::OnDetailEndEdit(int row, int column) {
  if (!detail_.m_bLastEditAccepted) return;
  const PenStoreResult stored = model_->StoreDetailEdit(row, column, detail_.GetCellText(row, column));
  if (stored.rebuild) {
    FillDetail();
    return;
  }
  // The cell shows what was stored (a value held to its field's range).
  const auto cells = model_->DetailCells();
  if (row < static_cast<int>(cells.size())) ApplyCell(detail_, row, column, cells[row][column]);
}

// The store's result is not checked; the cell is redrawn from the model either way, with row and
// column checked against the model's cells first.
void PenScreenDialog::OnSubGridEndEdit(int row, int column) {
  if (!sub_.m_bLastEditAccepted) return;
  model_->StoreSubGridEdit(row, column, sub_.GetCellText(row, column));
  const auto cells = model_->SubGridCells();
  if (row < static_cast<int>(cells.size()) && column < static_cast<int>(cells[row].size())) {
    ApplyCell(sub_, row, column, cells[row][column]);
  }
}

// During a list edit the combo is set back to the model's view, so the view does not change under
// the edit; changed is false when the view stays, and then nothing is refilled.
void PenScreenDialog::OnViewChange() {
  QComboBox* combo = Combo(ids::kPenView);
  if (combo == nullptr) return;
  if (list_.m_bEditInProgress) {
    combo->setCurrentIndex(model_->view());
    return;
  }
  Result<bool> changed = model_->ChangeView(combo->currentIndex());
  if (!changed.ok()) {
    Failed(changed.status());
  } else if (*changed) {
    FillList();
    list_.SetFocusCell(model_->StartRow(), 1);
  }
}

// step is -1 or +1 from the command bar. Nothing happens without a focused list cell, or when the
// model finds no pen that way. The open row is read before the move so that, at the detail level,
// that list row is refreshed before the new pen's detail is filled.
void PenScreenDialog::GoToPen(int step) {
  const grid::CellId focus = list_.GetFocusCell();
  if (!focus.IsValid()) return;
  const int previous = model_->open_row();
  Result<std::optional<int>> moved = model_->GoToPen(focus.row, step);
  if (!moved.ok()) {
    Failed(moved.status());
    return;
  }
  if (!moved->has_value()) return;
  list_.SetFocusCell(**moved, focus.col);
  list_.EnsureVisible(**moved, focus.col);
  if (model_->level() == PenScreenModel::Level::kDetail) {
    FillListRow(previous);
    FillDetail();
  }
}

bool PenScreenDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kPenView && code == ui::CBN_SELCHANGE) {
    OnViewChange();
    return true;
  }
  if ((id == ids::kPreviousPen || id == ids::kNextPen) && code == ui::BN_CLICKED) {
    GoToPen(id == ids::kPreviousPen ? -1 : +1);
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

// Only the three grids' notifications are handled here, and the header is read as a GridNotify for
// its row and column; the sub-grid's activations are not acted on.
ui::LRESULT PenScreenDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (header == nullptr || (id != ids::kPenList && id != ids::kPenDetail && id != ids::kPenSubGrid)) {
    return Dialog::OnNotify(id, header);
  }
  const auto* notify = static_cast<const grid::GridNotify*>(header);
  const int code = static_cast<int>(header->code);
  if (code == grid::GRIDN_ACTIVATE) {
    if (id == ids::kPenList) OnListActivate(notify->iRow, notify->iColumn);
    if (id == ids::kPenDetail) OnDetailActivate(notify->iRow, notify->iColumn);
  } else if (code == grid::GRIDN_ENDEDIT) {
    if (id == ids::kPenList) OnListEndEdit(notify->iRow, notify->iColumn);
    if (id == ids::kPenDetail) OnDetailEndEdit(notify->iRow, notify->iColumn);
    if (id == ids::kPenSubGrid) OnSubGridEndEdit(notify->iRow, notify->iColumn);
  }
  return 0;
}

bool PenScreenDialog::PreTranslateMessage(const ui::Message& msg) {
  // Enter and Escape go to the focused grid, never to the screen's OK and Cancel.
  if (msg.message == ui::WM_KEYDOWN && (msg.wParam == ui::VK_RETURN || msg.wParam == ui::VK_ESCAPE)) {
    DispatchDirect(msg);
    // Returning true keeps the dialog itself from handling the key.
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

// Steps back one level. It is ignored while the current level's grid is editing. The open row is
// read before StepBack, which may change it, so the right list row is refreshed afterwards.
void PenScreenDialog::OnOK() {
  const PenScreenModel::Level level = model_->level();
  grid::CGridCtrl& current = level == PenScreenModel::Level::kSubGrid ? sub_
                             : level == PenScreenModel::Level::kDetail ? detail_
                                                                      : list_;
  if (current.m_bEditInProgress) return;
  const int row = model_->open_row();
  Result<PenScreenModel::StepBackResult> stepped = model_->StepBack();
  if (!stepped.ok()) {
    Failed(stepped.status());
    return;
  }
  switch (*stepped) {
    case PenScreenModel::StepBackResult::kCloseScreen:
      EndDialog(ui::IDOK);
      return;
    case PenScreenModel::StepBackResult::kSubGridClosed:
      // A closed sub-grid leaves the detail shown or falls back to the list, as the model's level
      // now says.
      if (model_->level() == PenScreenModel::Level::kDetail) {
        FillDetail();
      } else {
        FillListRow(row);
      }
      break;
    case PenScreenModel::StepBackResult::kDetailClosed:
      FillListRow(row);
      break;
    case PenScreenModel::StepBackResult::kNothing:
      break;
  }
  ShowLevel();
}

void PenScreenDialog::OnSize(int width, int height) {
  Dialog::OnSize(width, height);
  // A size of one pixel or less in either direction leaves the layout as it was.
  if (width <= 1 || height <= 1) return;
  const int top = bar_ ? ui::CommandBar::kHeight : 0;
  // The list starts one pixel left of the client area and is three pixels wider than it; its top
  // is below the command bar when there is one.
  list_.setGeometry(-1, top, width + 3, kListHeight);
  // An open detail covers the whole list.
  detail_.setGeometry(list_.geometry());
}

}  // namespace veltrano::trugo
