/*
 * Runs the gilt work list screen: a command bar with list, shift, functions and edit buttons plus
 * an optional reader button, a grid of the model's rows, and a hidden overlay grid for station
 * fields. GiltWorkListModel holds the rows and makes every file change, and after each change the
 * dialog redraws with Fill or FillRow. Each grid cell carries its row's key, so grid rows find
 * model rows even after header-click sorting. SyncOrder hands the grid's order to the model before
 * functions, the overlay and tag reads. The reader is paused around every modal child dialog and
 * resumed or reattached after it.
 */
#include "handheld/registers/gilts/gilt_work_list_dialog.h"

#include <algorithm>
#include <cstdio>

#include "handheld/devices/reader_setup.h"
#include "handheld/feeding/stations/visit_cell.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/registers/gilts/gilt_card_dialog.h"
#include "handheld/registers/gilts/gilt_display_text.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/images/images.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/file_dialog_request.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/input_box_dialog.h"
#include "handheld/shell/pick_list_dialog.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace {

namespace cmd = gilt_work_commands;
namespace work_col = gilt_work_columns;

constexpr int kListGrid = 1002, kOverlayGrid = 1003, kDoneLine = 1102;
constexpr int kListButtonWidth = 90;
constexpr int kFunctionsImage = 10, kEditImage = 1, kNoShiftImage = 12;  // the shift's picture is 12 + shift
// Both timers are one-shot; they make a row removal or an editor start wait until the current grid
// notification has returned.
constexpr unsigned kDeleteRowTimer = 12346, kOpenEditorTimer = 12347;
constexpr int kHeadingHeight = 22, kListRowHeight = 18;
constexpr int kListHeight = 191;
constexpr int kOverlayRows = 7;
// Widths of the overlay's box, name and value columns.
constexpr int kOverlayWidths[] = {28, 32, 60};

// Column widths: other lists, medicine list.
constexpr int kWidths[work_col::kCount][2] = {{0, 32}, {0, 90}, {0, 11}, {70, 70}, {36, 36}, {48, 48},
                                         {46, 0}, {18, 18}, {32, 32}, {0, 48}, {0, 42}, {0, 60}};

using gilt_screens::Display;

// The name shown on the list button and in its menu; an unknown list gives empty text.
std::string ListName(GiltList list) {
  switch (list) {
    case GiltList::kFind: return std::string(TableText(1, 15));
    case GiltList::kGilts: return std::string(TableText(1, 17));
    case GiltList::kRestFeed: return std::string(TableText(6, 80));
    case GiltList::kMedicine: return std::string(TableText(4, 7));
  }
  return {};
}

// Headings of the list's columns.
std::string Heading(int column, bool stations) {
  // The station heading depends on whether the station file is open, and the status heading keeps
  // only two characters. Every column not listed gets the same default text.
  switch (column) {
    case work_col::kJournal: return std::string(TableText(6, 32));
    case work_col::kJournalText: return std::string(TableText(4, 7));
    case work_col::kStep: return "#";
    case work_col::kDyrId: return std::string(TableText(6, 15));
    case work_col::kEarTag: return std::string(TableText(6, 71));
    case work_col::kStation: return std::string(TableText(6, stations ? 74 : 37));
    case work_col::kDay: return std::string(TableText(6, 12));
    case work_col::kStatus: return std::string(TableText(6, 88).substr(0, 2));
    case work_col::kDone: return std::string(TableText(6, 43));
    case work_col::kAmount: return std::string(TableText(6, 33));
    case work_col::kVoucher: return std::string(TableText(6, 107));
    default: return std::string(TableText(6, 35));
  }
}

// Null when the cell is not a check cell, so every caller tests the pointer.
grid::CGridCellCheck* CheckAt(grid::CGridCtrl& grid, int row, int column) {
  return dynamic_cast<grid::CGridCellCheck*>(grid.GetCell(row, column));
}

}  // namespace

// The model's callback and keys_'s callback both reach back into the dialog: the first pauses the
// reader, the second opens the list menu. Both grids start at zero size and are tied to their
// template controls.
GiltWorkListDialog::GiltWorkListDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kWorkListTemplate), parent),
      reader_(*this, files.settings().reader),
      model_(files, prompts_, [this] { reader_.Pause(true); }),
      grid_(0, 0, 0, 0),
      overlay_(0, 0, 0, 0),
      keys_(*this, grid_, [this] { OpenMenu(0); }) {
  BindControl(kListGrid, grid_);
  BindControl(kOverlayGrid, overlay_);
}

GiltWorkListDialog::~GiltWorkListDialog() = default;

// Lays out the overlay grid once: row 0 holds headings, and rows 1-6 each hold a check box, a
// locked field name and a value cell. It then builds the find list with shift 0, fills the list
// grid and attaches the reader.
bool GiltWorkListDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  BuildCommandBar();
  grid_.SetDefaultCellMargin(0);
  grid_.SetSortOnHeaderClick(true);
  overlay_.SetDefaultCellMargin(0);
  overlay_.SetRowCount(kOverlayRows);
  overlay_.SetColumnCount(3);
  overlay_.SetFixedRowCount(1);
  overlay_.SetRowHeight(0, kHeadingHeight);
  for (int c = 0; c < 3; ++c) {
    overlay_.SetColumnWidth(c, kOverlayWidths[c]);
    overlay_.SetCellText(0, c, std::string(TableText(2, 27 + c)));
  }
  // Index 0 is the heading row and is unused.
  static constexpr int kFieldRows[] = {0, 73, 74, 75, 49, 76, 77};
  for (int r = 1; r < kOverlayRows; ++r) {
    overlay_.SetRowHeight(r, kListRowHeight);
    overlay_.SetCellType(r, 0, grid::CGridCellCheck::kClass);
    overlay_.SetCellText(r, 1, std::string(TableText(6, kFieldRows[r])));
    overlay_.SetCellState(r, 1, overlay_.GetCellState(r, 1) | grid::state::kReadOnly);
    overlay_.SetCellBackColour(r, 1, grid::kLockedBackColour);
  }
  // "Sy." takes only 0 or 1, so its value cell is a check box handled by SetInStation.
  overlay_.SetCellType(GiltOverlay::kInStation, 2, grid::CGridCellCheck::kClass);
  // "S" has no value: its value cell holds fixed text and is locked, so only its box counts.
  overlay_.SetCellText(GiltOverlay::kSeparated, 2, std::string(TableText(6, 81)));
  overlay_.SetCellState(GiltOverlay::kSeparated, 2,
                        overlay_.GetCellState(GiltOverlay::kSeparated, 2) | grid::state::kReadOnly);
  overlay_.SetCellBackColour(GiltOverlay::kSeparated, 2, grid::kLockedBackColour);
  // A failed build is only reported; the grid is filled either way.
  Report(model_.Build(GiltList::kFind, 0));
  Fill();
  reader_.AttachOnOpening();
  return true;
}

void GiltWorkListDialog::OnSize(int width, int height) {
  Dialog::OnSize(width, height);
  // The list grid sits under the command bar at a fixed height; the overlay is not moved here.
  grid_.setGeometry(-1, ui::CommandBar::kHeight - 1, width + 3, kListHeight);
}

// Buttons are added in a fixed order: 0 list, 1 shift, 2 functions, 3 edit, then the reader.
// OpenMenu and UpdateListButton address them by these positions.
void GiltWorkListDialog::BuildCommandBar() {
  bar_ = std::make_unique<ui::CommandBar>(
      this, ui::ImageList::FromStrip(ui::LoadBitmap(kCommandBarBitmap), kCommandBarImageWidth));
  bar_->AddButton({-1, cmd::kList, Display(ListName(model_.list())), kListButtonWidth});
  bar_->AddButton({kNoShiftImage + model_.shift(), cmd::kShift});
  bar_->AddButton({kFunctionsImage, cmd::kFunctions});
  bar_->AddButton({kEditImage, cmd::kEdit});
  // The reader button exists only when a screen reader is present; its handle is later passed to
  // reader_.OnMessage.
  if (ScreenReader::present()) reader_button_ = bar_->AddButton({reader_.ButtonImage(), kReaderButtonCommand});
  bar_->show();
}

void GiltWorkListDialog::UpdateListButton() {
  // Refreshes the list name and the shift picture after a build.
  bar_->ReplaceButton(0, {-1, cmd::kList, Display(ListName(model_.list())), kListButtonWidth});
  bar_->ReplaceButton(1, {kNoShiftImage + model_.shift(), cmd::kShift});
}

// Built afresh on each open from the model's state. With no rows and a list other than find it
// stays empty, and OpenMenu then shows nothing.
ui::Menu GiltWorkListDialog::FunctionsMenu() const {
  ui::Menu menu;
  const bool rows = !model_.rows().empty();
  if (rows) {
    ui::Menu remove;
    remove.AppendItem(cmd::kRemoveDone, Display(TableText(1, 20)));
    remove.AppendItem(cmd::kRemoveNotDone, Display(TableText(1, 21)));
    menu.AppendSubMenu(Display(TableText(1, 19)), remove);
    ui::Menu done;
    // Both append to "PHaen.dat": offered only while the file is there.
    if (model_.gilts().has_events()) {
      done.AppendItem(cmd::kSupplementary, Display(TableText(4, 6)));
      done.AppendItem(cmd::kMedicine, Display(TableText(4, 7)));
    }
    ui::Menu vaccination;
    // Vaccinations 1-6 get ids kFirstVaccination to kFirstVaccination + 5; RunFunction maps them
    // back.
    for (int k = 1; k <= 6; ++k) vaccination.AppendItem(cmd::kFirstVaccination + k - 1, QString::number(k));
    done.AppendSubMenu(Display(TableText(1, 39)), vaccination);
    menu.AppendSubMenu(Display(TableText(1, 20)), done);
    menu.AppendItem(cmd::kSave, Display(TableText(1, 22)));
  }
  if (model_.list() == GiltList::kFind) {
    if (rows) menu.AppendSeparator();
    menu.AppendItem(cmd::kLoad, Display(TableText(1, 23)));
    menu.AppendItem(cmd::kGetPen, Display(TableText(1, 38)));
  }
  if (rows) {
    menu.AppendSeparator();
    // With the station file open, the overlay replaces the plain pen setting.
    if (model_.set().is_open(DataFileId::kPTrans)) {
      menu.AppendItem(cmd::kOverlay, Display(TableText(1, 25)));
    } else {
      menu.AppendItem(cmd::kSetPen, Display(TableText(1, 24)));
    }
  }
  return menu;
}

void GiltWorkListDialog::OpenMenu(int button) {
  // No menu opens while a cell is being edited or the overlay is shown; only buttons 0-2 have
  // menus.
  if (grid_.m_bEditInProgress || overlay_shown_ || button < 0 || button > 2) return;
  auto menu = std::make_shared<ui::Menu>();
  if (button == 0) {
    const std::vector<GiltList> lists = model_.lists();
    // List items are numbered from 1, so chosen - 1 below is the index into lists.
    for (size_t k = 0; k < lists.size(); ++k) menu->AppendItem(static_cast<int>(k) + 1, Display(ListName(lists[k])));
  } else if (button == 1) {
    // Items 1-3 stand for shift -1, 0 and +1; chosen - 2 below turns item 3 into +1.
    for (int k = 1; k <= 3; ++k) menu->AppendItem(k, k == 1 ? "-1" : k == 2 ? " 0" : "+1");
  } else {
    *menu = FunctionsMenu();
    if (menu->empty()) return;
  }
  // The menu reaches the command bar by replacing the button with a copy that carries it.
  ui::CommandBarButton current = bar_->button(button);
  current.menu = menu;
  bar_->ReplaceButton(button, current);
  const int chosen = bar_->TrackButtonMenu(button, [this](int ch) {
    // While a menu is open the digits 1-5 open the menu of that button.
    if (ch < '1' || ch > '3') return ui::MenuCharAction::kIgnore;
    // Only '1' to '3' act, opening buttons 0-2. The open is queued so it runs after this menu has
    // closed.
    const int other = ch - '1';
    QMetaObject::invokeMethod(this, [this, other] { OpenMenu(other); }, Qt::QueuedConnection);
    return ui::MenuCharAction::kClose;
  });
  // Zero or less means the menu closed without a choice.
  if (chosen <= 0) return;
  if (button == 0) {
    const std::vector<GiltList> lists = model_.lists();
    // lists is fetched again and the answer is bounds-checked before use.
    if (chosen <= static_cast<int>(lists.size())) ChooseList(lists[static_cast<size_t>(chosen - 1)]);
  } else if (button == 1) {
    ChooseShift(chosen - 2);
  } else {
    RunFunction(chosen);
  }
}

void GiltWorkListDialog::ChooseList(GiltList list) {
  // A new list keeps the current shift; ChooseShift below keeps the current list.
  Report(model_.Build(list, model_.shift()));
  UpdateListButton();
  Fill();
}

void GiltWorkListDialog::ChooseShift(int shift) {
  Report(model_.Build(model_.list(), shift));
  UpdateListButton();
  Fill();
}

void GiltWorkListDialog::Fill() {
  // Rebuilds the whole grid: shrinking to one row drops the old rows. Widths come from the second
  // kWidths column in the medicine list, and a width of 0 hides a column.
  const bool medicine = model_.medicine();
  const bool stations = model_.set().is_open(DataFileId::kPTrans);
  const int rows = static_cast<int>(model_.rows().size());
  grid_.SetRedraw(false);
  grid_.SetRowCount(1);
  grid_.SetColumnCount(work_col::kCount);
  grid_.SetFixedRowCount(1);
  grid_.SetFixedColumnCount(0);
  grid_.SetRowHeight(0, kHeadingHeight);
  for (int c = 0; c < work_col::kCount; ++c) {
    grid_.SetColumnWidth(c, kWidths[c][medicine ? 1 : 0]);
    grid_.SetCellText(0, c, Heading(c, stations));
  }
  // Grid row r + 1 shows model row r; row 0 is the heading.
  grid_.SetRowCount(rows + 1);
  for (int r = 0; r < rows; ++r) FillRow(r + 1, r);
  grid_.SetRedraw(true, true);
  // Focus starts on the first row's done box.
  if (rows > 0) grid_.SetFocusCell(1, work_col::kDone);
  ShowDoneLine();
}

void GiltWorkListDialog::FillRow(int grid_row, int model_row) {
  // Precondition: model_row is inside model_.rows().
  const GiltWorkRow& row = model_.rows()[static_cast<size_t>(model_row)];
  grid_.SetRowHeight(grid_row, kListRowHeight);
  for (int c = 0; c < work_col::kCount; ++c) {
    if (c == work_col::kDone) {
      grid_.SetCellType(grid_row, c, grid::CGridCellCheck::kClass);
      // The done column is a check box set from row.done; every other column takes the model's
      // text.
      if (grid::CGridCellCheck* box = CheckAt(grid_, grid_row, c)) box->SetCheck(row.done ? 1 : 0, false);
    } else {
      grid_.SetCellText(grid_row, c, model_.CellText(model_row, c));
    }
    // Every cell carries the row's key; ModelRow and GridRowOfModelRow read it from the id column
    // to match rows after sorting.
    grid_.SetCellData(grid_row, c, row.key);
    const bool editable = model_.CellEditable(model_row, c);
    const uint32_t state = grid_.GetCellState(grid_row, c);
    grid_.SetCellState(grid_row, c, editable ? state & ~grid::state::kReadOnly : state | grid::state::kReadOnly);
    // Editable cells are white. The done box is also white while the row is not locked, even when
    // the cell is not editable.
    grid_.SetCellBackColour(grid_row, c, editable || (c == work_col::kDone && !row.locked) ? grid::Rgb(255, 255, 255)
                                                                                     : grid::kLockedBackColour);
  }
}

void GiltWorkListDialog::ShowDoneLine() { SetDlgItemText(kDoneLine, Display(model_.DoneLine())); }

int GiltWorkListDialog::ModelRow(int grid_row) const {
  // The heading row and rows past the end give -1, which callers treat as no row.
  if (grid_row < 1 || grid_row >= grid_.GetRowCount()) return -1;
  return model_.RowOfKey(grid_.GetCellData(grid_row, work_col::kDyrId));
}

int GiltWorkListDialog::GridRowOfModelRow(int model_row) const {
  // A linear search by key; gives -1 when the row is out of range or not in the grid.
  if (model_row < 0 || model_row >= static_cast<int>(model_.rows().size())) return -1;
  const int key = model_.rows()[static_cast<size_t>(model_row)].key;
  for (int r = 1; r < grid_.GetRowCount(); ++r) {
    if (grid_.GetCellData(r, work_col::kDyrId) == key) return r;
  }
  return -1;
}

void GiltWorkListDialog::SyncOrder() {
  // Keys are read in the grid's current order, which a header click may have changed, so the model
  // works and saves in the order shown.
  std::vector<int> keys;
  for (int r = 1; r < grid_.GetRowCount(); ++r) keys.push_back(grid_.GetCellData(r, work_col::kDyrId));
  model_.FollowOrder(keys);
}

void GiltWorkListDialog::Report(const Status& status) {
  // A successful status shows nothing.
  if (!status.ok()) MessageBox(QString::fromStdString(status.message()), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

void GiltWorkListDialog::RunFunction(int id) {
  // The model takes the grid's order before every function.
  SyncOrder();
  switch (id) {
    case cmd::kSupplementary:
    case cmd::kMedicine:
      AskAndRegister(id);
      return;
    case cmd::kRemoveDone:
    case cmd::kRemoveNotDone:
      // True removes the done rows; false removes the rows not done.
      model_.RemoveRows(id == cmd::kRemoveDone);
      Fill();
      return;
    case cmd::kSave:
      SaveList();
      return;
    case cmd::kLoad:
      LoadList();
      return;
    case cmd::kSetPen:
      AskPen(true);
      return;
    case cmd::kGetPen:
      AskPen(false);
      return;
    case cmd::kOverlay:
      ShowOverlay();
      return;
    default:
      // Maps the id back to vaccination 1-6; e.g. kFirstVaccination + 2 gives 3.
      if (id >= cmd::kFirstVaccination && id < cmd::kFirstVaccination + 6) {
        Report(model_.Vaccinate(id - cmd::kFirstVaccination + 1));
      }
      return;
  }
}

void GiltWorkListDialog::AskAndRegister(int kind) {
  std::string first, second;
  const bool medicine = kind == cmd::kMedicine;
  // Medicine takes its two labels from rows 32 and 33 and supplementary from rows 30 and 31; the
  // input box's pick list follows the same choice.
  const std::string label1(TableText(6, medicine ? 32 : 30));
  const std::string label2(TableText(6, medicine ? 33 : 31));
  reader_.Pause(false);
  InputBoxDialog box(model_.set(), this);
  box.Prepare(label1.c_str(), &first, label2.c_str(), &second, medicine ? kInputPickJournal : kInputPickCode);
  if (box.DoModal() == ui::IDOK) {
    const Result<int> written =
        medicine ? model_.RegisterMedicine(first, second) : model_.RegisterSupplementary(first, second);
    Report(written.status());
  }
  // The reader resumes whether or not the box was confirmed.
  reader_.Resume();
}

void GiltWorkListDialog::AskPen(bool set) {
  std::string pen;
  const std::string label(TableText(6, 116));
  reader_.Pause(false);
  InputBoxDialog box(model_.set(), this);
  box.Prepare(label.c_str(), &pen);
  if (box.DoModal() == ui::IDOK) {
    // When set is true the typed pen goes through SetPen, otherwise through AddPen. The grid is
    // refilled only after OK.
    Report(set ? model_.SetPen(pen) : model_.AddPen(pen));
    Fill();
  }
  reader_.Resume();
}

// Save and load share this request, rooted in the data set's documents folder.
ui::FileDialogRequest GiltWorkListDialog::ListFileRequest() {
  // The list files are "*.txp" under the description "Udvalgte polte".
  return HandheldFileRequest(this, Display(TableText(3, 22)),
                             QString::fromStdString(model_.set().root().MyDocuments().string()),
                             Display(TableText(3, 22)) + QStringLiteral(" (*.txp)"));
}

void GiltWorkListDialog::SaveList() {
  ui::FileDialogRequest request = ListFileRequest();
  // Saving may name a file that does not exist yet.
  request.path_must_exist = false;
  const std::optional<QString> chosen = ui::CurrentUiHost().GetSaveFileName(request);
  if (!chosen || chosen->isEmpty()) return;
  QString path = *chosen;
  // Adds the extension unless it is already there in any case: "week3" becomes "week3.txp", while
  // "A.TXP" stays as it is.
  if (!path.endsWith(QStringLiteral(".txp"), Qt::CaseInsensitive)) path += QStringLiteral(".txp");
  Report(model_.Save(path.toStdString()));
}

void GiltWorkListDialog::LoadList() {
  const std::optional<QString> chosen = ui::CurrentUiHost().GetOpenFileName(ListFileRequest());
  if (!chosen || chosen->isEmpty()) return;
  Report(model_.Load(chosen->toStdString()));
  // A load can change the list, so the list button is refreshed too. Focus then goes to the first
  // row's station cell.
  UpdateListButton();
  Fill();
  if (grid_.GetRowCount() > 1) grid_.SetFocusCell(1, work_col::kStation);
}

void GiltWorkListDialog::ShowOverlay() {
  // The overlay opens cleared, and every box and value cell is reset to match.
  model_.overlay().Clear();
  for (int r = 1; r < kOverlayRows; ++r) {
    if (grid::CGridCellCheck* box = CheckAt(overlay_, r, 0)) box->SetCheck(0, false);
    // Only rows 2-5 have typed values; row 1's value is a box and row 6's is fixed text.
    if (r >= GiltOverlay::kStation && r <= GiltOverlay::kOutMark) overlay_.SetCellText(r, 2, "");
  }
  if (grid::CGridCellCheck* box = CheckAt(overlay_, GiltOverlay::kInStation, 2)) box->SetCheck(0, false);
  // The list grid stays disabled until ApplyOverlay. Focus starts on the station value.
  grid_.setEnabled(false);
  ShowControl(kOverlayGrid, true);
  overlay_shown_ = true;
  overlay_.setFocus();
  overlay_.SetFocusCell(2, 2);
}

void GiltWorkListDialog::ApplyOverlay() {
  // Escape in the overlay and OK both end here: the grid order is synced, the overlay applied, and
  // the list shown again.
  SyncOrder();
  Report(model_.ApplyOverlay());
  ShowControl(kOverlayGrid, false);
  overlay_shown_ = false;
  grid_.setEnabled(true);
  Fill();
  grid_.setFocus();
}

void GiltWorkListDialog::OpenCard(int model_row) {
  // No row, or a row without a gilt, opens nothing.
  if (model_row < 0) return;
  const GiltWorkRow& row = model_.rows()[static_cast<size_t>(model_row)];
  if (row.gilt < 0) return;
  // The card reads its gilt and mode from CardGiltIndex and CardOpenMode and reports changes in
  // TreatmentChanged, so all three are set before it opens.
  TreatmentChanged = 0;
  CardGiltIndex = row.gilt;
  CardOpenMode = model_.medicine() ? kCardOpenMedicine : 0;
  reader_.Pause(false);
  {
    // The inner scope destroys the card before the reader is reattached.
    GiltCardDialog card(model_.set(), this);
    card.DoModal();
  }
  if (ScreenReader::connected()) reader_.Attach();
  grid_.setFocus();
  // The list is rebuilt only when it is a medicine list and a treatment changed.
  if (model_.medicine() && TreatmentChanged) {
    Report(model_.Rebuild());
    Fill();
  }
}

bool GiltWorkListDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  switch (id) {
    case cmd::kList: OpenMenu(0); return true;
    case cmd::kShift: OpenMenu(1); return true;
    case cmd::kFunctions: OpenMenu(2); return true;
    // Posted by the list's GRIDN_ACTIVATE; opens the focused row's card.
    case cmd::kOpenCard: OpenCard(ModelRow(grid_.GetFocusCell().row)); return true;
    case kReaderButtonCommand: reader_.OnButton(); return true;
    case cmd::kEdit:
      // In the medicine list, Edit opens a card with no gilt that waits for a tag.
      if (model_.medicine()) {
        TreatmentChanged = 0;
        CardGiltIndex = -1;
        CardOpenMode = kCardOpenWaitForTag;
        reader_.Pause(false);
        {
          GiltCardDialog card(model_.set(), this);
          card.DoModal();
        }
        reader_.Resume();
        if (TreatmentChanged) {
          Report(model_.Rebuild());
          Fill();
        }
      } else if (model_.list() == GiltList::kFind && !grid_.m_bEditInProgress) {
        // In the find list, Edit appends a typing row and opens its id editor after a 10 ms timer;
        // in other lists it does nothing.
        const int row = model_.AddTypingRow();
        // row + 2 counts the heading and every row up to the new one: new model row 4 gives 6 grid
        // rows, with the new one at grid row 5.
        grid_.SetRowCount(row + 2);
        FillRow(row + 1, row);
        grid_.SetFocusCell(row + 1, work_col::kDyrId);
        grid_.EnsureVisible(row + 1, work_col::kDyrId);
        SetTimer(kOpenEditorTimer, 10);
      }
      return true;
    default:
      return Dialog::OnCommand(id, code, lParam);
  }
}

ui::LRESULT GiltWorkListDialog::OnNotify(int id, ui::NotifyHeader* header) {
  // A null header is ignored; each grid's notices go to its own handler.
  if (header == nullptr) return 0;
  if (id == kListGrid) return OnListNotify(*static_cast<const grid::GridNotify*>(header));
  if (id == kOverlayGrid) return OnOverlayNotify(*static_cast<const grid::GridNotify*>(header));
  return Dialog::OnNotify(id, header);
}

ui::LRESULT GiltWorkListDialog::OnListNotify(const grid::GridNotify& notify) {
  const int row = ModelRow(notify.iRow);
  switch (notify.code) {
    case grid::GRIDN_ENDEDIT: {
      // Rejected edits and the heading row are ignored.
      if (!grid_.m_bLastEditAccepted || row < 0) return 0;
      if (notify.iColumn == work_col::kDyrId) {
        const std::string text = grid_.GetCellText(notify.iRow, notify.iColumn);
        if (text.empty()) {
          // An emptied id makes the timer remove the model's last row once the edit has finished.
          SetTimer(kDeleteRowTimer, 20);
          return 0;
        }
        const Result<bool> found = model_.EnterId(row, text);
        Report(found.status());
        // An error or a false answer returns -1 to the grid, and the row is not redrawn.
        if (!found.ok() || !*found) return -1;
        FillRow(notify.iRow, row);
        ShowDoneLine();
        return 0;
      }
      // The box state is read for every column, but outside the medicine list only the done column
      // is stored.
      grid::CGridCellCheck* box = CheckAt(grid_, notify.iRow, work_col::kDone);
      const bool checked = box != nullptr && box->GetCheck() != 0;
      if (!model_.medicine()) {
        if (notify.iColumn == work_col::kDone) model_.SetDone(row, checked);
      } else {
        const Result<bool> stored =
            model_.EditMedicine(row, notify.iColumn, grid_.GetCellText(notify.iRow, notify.iColumn), checked);
        Report(stored.status());
        // A refused medicine edit redraws the row from the model. A refused done box returns 0
        // because the redraw resets it; other columns return -1.
        if (!stored.ok() || !*stored) {
          FillRow(notify.iRow, row);
          return notify.iColumn == work_col::kDone ? 0 : -1;
        }
        FillRow(notify.iRow, row);
      }
      ShowDoneLine();
      return 0;
    }
    case grid::GRIDN_ACTIVATE:
      if (row < 0) return 0;
      // The journal cell of the medicine list opens the journal pick list, and the pick is
      // discarded.
      if (model_.medicine() && notify.iColumn == work_col::kJournal) {
        int32_t journal = std::atoi(model_.CellText(row, work_col::kJournal).c_str());
        PickListDialog pick(model_.set(), this);
        pick.PickJournal(&journal);
        pick.DoModal();  // for viewing only
        return 0;
      }
      // Opening the card is posted so it runs after this notification has returned.
      PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(cmd::kOpenCard, 0), 0);
      return 0;
    case grid::GRIDN_ESCAPE:
      // Escape in the list leaves through OnOK and its confirmation.
      OnOK();
      return 0;
    default:
      return 0;
  }
}

ui::LRESULT GiltWorkListDialog::OnOverlayNotify(const grid::GridNotify& notify) {
  if (notify.code == grid::GRIDN_ESCAPE) {
    // Escape in the overlay applies it and closes it.
    ApplyOverlay();
    return 0;
  }
  if (notify.code != grid::GRIDN_ENDEDIT || !overlay_.m_bLastEditAccepted) return 0;
  const int r = notify.iRow;
  GiltOverlay& o = model_.overlay();
  if (notify.iColumn == 0) {
    grid::CGridCellCheck* box = CheckAt(overlay_, r, 0);
    // Column 0 is a row's box.
    o.Choose(r, box != nullptr && box->GetCheck() != 0);
  } else if (notify.iColumn == 2 && r == GiltOverlay::kInStation) {
    grid::CGridCellCheck* value = CheckAt(overlay_, r, 2);
    o.SetInStation(value != nullptr && value->GetCheck() != 0);
  } else if (notify.iColumn == 2) {
    // A value outside the row's range returns -1 and changes nothing.
    if (!o.Enter(r, overlay_.GetCellText(r, 2))) return -1;
  }
  // Every box is redrawn from the overlay, since one change can tick another: a station other than
  // 0 ticks "Sy.", and ticking "Sy." sets its value.
  for (int k = 1; k < kOverlayRows; ++k) {
    if (grid::CGridCellCheck* box = CheckAt(overlay_, k, 0)) box->SetCheck(o.chosen(k) ? 1 : 0, false);
  }
  if (grid::CGridCellCheck* value = CheckAt(overlay_, GiltOverlay::kInStation, 2)) {
    value->SetCheck(o.value(GiltOverlay::kInStation) != 0 ? 1 : 0, false);
  }
  overlay_.InvalidateGrid();
  return 0;
}

void GiltWorkListDialog::OnTimer(unsigned id) {
  // Each timer is killed first, so it fires only once.
  KillTimer(id);
  if (id == kDeleteRowTimer) {
    // Removes the emptied typing row and puts focus on the id cell of the last remaining row.
    model_.RemoveLastRow();
    Fill();
    if (grid_.GetRowCount() > 1) grid_.SetFocusCell(grid_.GetRowCount() - 1, work_col::kDyrId);
  } else if (id == kOpenEditorTimer) {
    // F2 starts the editor on the focused id cell.
    grid_.PostMessage(ui::WM_KEYDOWN, ui::VK_F2);
  } else {
    Dialog::OnTimer(id);
  }
}

bool GiltWorkListDialog::PreTranslateMessage(const ui::Message& msg) {
  const bool editing = grid_.m_bEditInProgress || overlay_.m_bEditInProgress;
  // keys_ sees every message first and is told whether either grid is editing.
  if (keys_.Translate(msg, editing)) return true;
  if (msg.message == ui::WM_KEYDOWN &&
      (msg.wParam == static_cast<ui::WPARAM>(ui::VK_RETURN) || msg.wParam == static_cast<ui::WPARAM>(ui::VK_ESCAPE))) {
    // Return and Escape key-downs that keys_ leaves go to DispatchDirect instead of through the
    // dialog's own key handling.
    DispatchDirect(msg);
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

ui::LRESULT GiltWorkListDialog::OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
  // The reader's own messages are handled first, and a read tag reaches OnReaderTag.
  if (reader_.OnMessage(message, *bar_, reader_button_, [this] { OnReaderTag(); })) return 0;
  if (message == ui::WM_READER_KEY) {
    OnReaderKey();
    return 0;
  }
  return Dialog::OnPrivateMessage(message, wParam, lParam);
}

void GiltWorkListDialog::OnReaderTag() {
  if (theIsoReader == nullptr) return;
  // The model takes the grid's order before it finds or adds the tag's row.
  SyncOrder();
  const ReaderTag tag = theIsoReader->LastTag();
  const Result<GiltWorkListModel::TagResult> read = model_.TagRead(tag.number, tag.text);
  Report(read.status());
  if (!read.ok()) return;
  using Kind = GiltWorkListModel::TagResult::Kind;
  // An unknown tag changes nothing on screen; the reader just resumes.
  if (read->kind == Kind::kUnknown) {
    reader_.Resume();
    return;
  }
  if (read->gilt >= 0 && theIsoReader != nullptr) {
    const Result<GiltRecord> g = model_.gilts().Read(read->gilt);
    if (g.ok()) theIsoReader->ShowText(0, 0, g->dyr_id(), 0);
  }
  if (read->light != 0) theIsoReader->SetLight(read->light);
  if (model_.list() == GiltList::kRestFeed && read->gilt >= 0) ShowRestFeed(read->gilt);
  if (model_.medicine() && read->gilt >= 0) AskAboutTreatment(read->gilt);
  // An added row is drawn at the end of the grid without re-sorting; otherwise only the matching
  // row is redrawn.
  if (read->kind == Kind::kAdded) {
    grid_.SetRowCount(static_cast<int>(model_.rows().size()) + 1);
    FillRow(grid_.GetRowCount() - 1, read->row);
  } else if (read->row >= 0) {
    const int grid_row = GridRowOfModelRow(read->row);
    if (grid_row > 0) FillRow(grid_row, read->row);
  }
  // Focus moves to the row's station cell when that row is shown.
  const int grid_row = GridRowOfModelRow(read->row);
  if (grid_row > 0) {
    grid_.SetFocusCell(grid_row, work_col::kStation);
    grid_.EnsureVisible(grid_row, work_col::kStation);
  }
  ShowDoneLine();
}

namespace {

// Reader kind and key codes as theIsoReader reports them; kReaderLine is the number of characters
// kept per reader line.
constexpr int16_t kMultiReader = 2;
constexpr int16_t kNextKey = 2, kYesKey = 4;
constexpr size_t kReaderLine = 12;

bool IsMultiReader() { return theIsoReader != nullptr && theIsoReader->kind() == kMultiReader; }

// Formats one number into a 32-byte buffer; e.g. "%5.2f" turns 3.5 into " 3.50".
std::string Fixed(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

void GiltWorkListDialog::ShowRestFeed(int gilt) {
  // Shown only on a multi reader.
  if (!IsMultiReader()) return;
  DataFileRecords records(model_.set());
  // Five blanks stand for no visit; they stay when kPBesog is closed or gives no visit cell for
  // the gilt.
  std::string last = "     ";
  if (model_.set().is_open(DataFileId::kPBesog)) {
    const Result<std::vector<VisitCell>> cells = ReadVisitCells(records, DataFileId::kPBesog, gilt);
    if (cells.ok() && !cells->empty()) last = cells->front().DateText();
  }
  const Result<StationRecord> station = ReadStationRecord(records, StationSystem::kTransGilt, gilt);
  if (!station.ok()) return;
  theIsoReader->ShowText(1, 0, std::string(TableText(2, 41)) + " " + last, 0);
  theIsoReader->ShowText(2, 0, std::string(TableText(2, 38)) + Fixed("%5.2f", station->GetFloatAt(trans_layout::kRestAtDayChange)), 0);
  theIsoReader->ShowText(3, 0, std::string(TableText(2, 37)) + Fixed("%5.2f", station->GetFloatAt(trans_layout::kRest)), 0);
}

void GiltWorkListDialog::AskAboutTreatment(int gilt) {
  // pending_rows_ keeps the gilt's open medicine rows for OnReaderKey.
  pending_rows_ = model_.OpenMedicineRows(gilt);
  asked_gilt_ = gilt;
  const bool any_row = std::any_of(model_.rows().begin(), model_.rows().end(),
                                   [gilt](const GiltWorkRow& r) { return r.gilt == gilt; });
  reader_asks_ = false;
  // The reader asks only on a multi reader, and not when the gilt has rows but none of them is
  // open. Open rows show the first one; a gilt with no rows at all gets asked whether to create
  // one.
  if (!IsMultiReader() || (pending_rows_.empty() && any_row)) return;
  reader_asks_ = true;
  if (pending_rows_.empty()) {
    theIsoReader->SetLight('m');
    theIsoReader->ShowText(1, 0, "Ingen behand", 0);
    theIsoReader->ShowText(2, 0, "ling, opret?", 0);
    theIsoReader->ShowText(3, 0, TableText(2, 42), 0);
    theIsoReader->ShowText(3, 0, TableText(2, 43), 2);
    return;
  }
  ShowPendingTreatment();
}

void GiltWorkListDialog::ShowPendingTreatment() {
  // Precondition: pending_rows_ is not empty.
  const int row = pending_rows_.front();
  const std::string journal = model_.CellText(row, work_col::kJournal);
  theIsoReader->ShowText(1, 0, std::string(TableText(6, 32)) + " " + journal, 0);
  theIsoReader->ShowText(2, 0, model_.CellText(row, work_col::kJournalText).substr(0, kReaderLine), 0);
  theIsoReader->ShowText(3, 0, TableText(2, 42), 0);
  // "+1" in the middle shows that more treatments are waiting.
  if (pending_rows_.size() > 1) theIsoReader->ShowText(3, 0, "+1", 1);
  theIsoReader->ShowText(3, 0, TableText(2, 43), 2);
}

void GiltWorkListDialog::OnReaderKey() {
  // Reader keys count only while the reader is asking, in the medicine list.
  if (!reader_asks_ || !model_.medicine() || theIsoReader == nullptr) return;
  const int16_t key = theIsoReader->key();
  if (key == kNextKey && pending_rows_.size() >= 2) {
    // The next key moves the first pending row to the end: rows 4, 7, 9 become 7, 9, 4.
    std::rotate(pending_rows_.begin(), pending_rows_.begin() + 1, pending_rows_.end());
    ShowPendingTreatment();
    return;
  }
  if (key != kYesKey) return;
  if (pending_rows_.empty()) {
    // No treatment due: the gilt's card opens on its medicine to make one.
    reader_asks_ = false;
    theIsoReader->ClearDisplay();
    theIsoReader->SetLight('1');
    reader_.Pause(false);
    TreatmentChanged = 0;
    // The card opens on the gilt the question was about.
    CardGiltIndex = asked_gilt_;
    CardOpenMode = kCardOpenMedicine;
    {
      GiltCardDialog card(model_.set(), this);
      card.DoModal();
    }
    if (TreatmentChanged) {
      Report(model_.Rebuild());
      Fill();
    }
    if (ScreenReader::connected()) reader_.Attach();
    return;
  }
  const int row = pending_rows_.front();
  // Yes marks the shown treatment done the same way ticking its box does. The row is then dropped
  // from pending_rows_ whatever the result.
  const Result<bool> done = model_.EditMedicine(row, work_col::kDone, "", true);
  Report(done.status());
  const int grid_row = GridRowOfModelRow(row);
  if (grid_row > 0) FillRow(grid_row, row);
  ShowDoneLine();
  pending_rows_.erase(pending_rows_.begin());
  if (pending_rows_.empty()) {
    // After the last row the reader shows OK and stops asking.
    theIsoReader->ShowText(3, 0, " OK ", 1);
    reader_asks_ = false;
  } else {
    ShowPendingTreatment();
  }
}

void GiltWorkListDialog::OnOK() {
  // With the overlay open, OK applies it and the screen stays.
  if (overlay_shown_) {
    ApplyOverlay();
    return;
  }
  if (grid_.m_bEditInProgress) return;
  // Outside the medicine list, a non-empty list needs confirmation, and Cancel keeps the screen
  // open.
  if (!model_.medicine() && !model_.rows().empty()) {
    reader_.Pause(false);
    const int answer = MessageBox(Display(TableText(3, 30)), ui::MB_OKCANCEL, Display(TableText(3, 22)));
    reader_.Resume();
    if (answer != ui::IDOK) return;
  }
  // The reader is detached before the dialog ends.
  reader_.Detach(false);
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
