/*
 * Two register screens drive their models through a grid whose row 0 is the header, so list row i
 * sits in grid row i + 1. YoungStockDialog shows YoungStockModel's filtered registrations, with
 * the new-entry row last. A change of kind (menu) or pen (edit plus Enter) runs ApplyLayout and
 * then Fill, which reloads the model and rebuilds every row. Grid notifications send edits,
 * activations and escapes to the model, and FillRow then repaints the row they touched. The
 * work-list button opens YoungStockTreatmentDialog modally and refills afterwards; that screen
 * lists the courses due on the chosen day and writes its edits through YoungStockTreatmentModel.
 */
#include "handheld/registers/youngstock/young_stock_dialog.h"

#include <QLineEdit>

#include "handheld/grid/GridCellCombo.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/register_ids.h"
#include "handheld/shell/pick_list_dialog.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

namespace ids = register_ids;
namespace yc = young_columns;
namespace tc = treatment_columns;

namespace {

// FillRow gives each data row this height; SetUpRegisterGrid is passed two pixels more.
constexpr int kRowHeight = 16;
// Edit limits indexed in young_columns order and passed to SetRegisterCell with each cell's
// editable flag; the zero belongs to the kind column, which FillRow turns into a combo.
constexpr int kEditLimits[yc::kCount_] = {6, 0, 3, 6, 4, 6, 4, 9, 6, 8, 10};
// When an edit at a grid row past this one creates a registration, OnEndEdit arms the scroll timer
// so the next new-entry row is brought into view on the timer tick rather than inside the edit
// notification.
constexpr int kNewEntryRowsShown = 7;

// Every label and menu text on both screens comes from a register text table and row through this
// conversion.
QString Text(int table, int row) { return QString::fromStdString(RegisterText(table, row)); }

}  // namespace

// --- Registrations --------------------------------------------------------------

YoungStockDialog::YoungStockDialog(DataFileSet& files, QWidget* parent)
    : RegisterScreen(DialogTemplateById(kYoungStockTemplate), files, parent),
      file_(files),
      courses_(files),
      prompts_(this),
      model_(file_, courses_, course_prompts_, prompts_, files.settings().HerdDayBase),
      grid_(0, 0, 0, 0) {
  // The grid object is tied to the template's grid control before OnInitDialog lays it out.
  BindControl(ids::kGrid, grid_);
  uses_reader_ = false;
}

bool YoungStockDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // The work-list button is shown only when the course file is present, as BelongsToCourse also
  // requires.
  SetDlgItemText(ids::kPenFilterLabel, Text(6, 37));
  SetDlgItemText(ids::kWorkList, Text(1, 6));
  ShowControl(ids::kWorkList, courses_.present());
  // Four characters match the four bytes ApplyPenFilter keeps and the substr(0, 4) the model
  // stores for a pen.
  if (QLineEdit* pen = Edit(ids::kPenFilter)) pen->setMaxLength(4);
  // Menu items 1 to 6 carry Text(6, 0..5); OnMenuChoice turns item n into kind n - 1, so item 1 is
  // kind 0, meaning all kinds.
  NewCommandBar().AddButton({-1, ids::kFirstMenu, Text(6, 0), 65,
                   MakeMenu({{1, Text(6, 0)}, {2, Text(6, 1)}, {3, Text(6, 2)}, {4, Text(6, 3)}, {5, Text(6, 4)},
                             {6, Text(6, 5)}})});
  bar_->AddButton({0, ids::kDeleteCommand, Text(1, 13)});
  // These widths are only a starting point, because ApplyLayout sets every column's width again
  // from the filters.
  SetUpRegisterGrid(grid_, {12, 39, 25, 45, 37, 30, 40, 32, 41, 112, 35}, {45, 57, 27, 44, 31, 31, 31, 31, 47, 50, 57},
                    kRowHeight + 2);
  // Rows are the rules' rows by position: the list is not sorted.
  grid_.SetSortOnHeaderClick(false);
  ApplyLayout();
  Fill();
  grid_.setFocus();
  return false;
}

void YoungStockDialog::OnSize(int width, int height) {
  Dialog::OnSize(width, height);
  grid_.setGeometry(-1, ui::CommandBar::kHeight + 22, width + 3, 167);
}

void YoungStockDialog::ApplyLayout() {
  // Columns a filter makes pointless get width 0. With kind kYoungMedicine and a pen chosen, for
  // example, the weight and pen columns disappear.
  const auto widths = YoungStockColumnWidths(model_.kind_filter(), !model_.pen_filter().empty());
  for (int col = 0; col < yc::kCount_; ++col) grid_.SetColumnWidth(col, widths[static_cast<size_t>(col)]);
}

void YoungStockDialog::Fill() {
  // An error is shown, but the grid is still rebuilt from whatever positions the model holds.
  if (Status s = model_.Fill(); !s.ok()) MessageBox(QString::fromStdString(s.message()));
  grid_.SetRedraw(false);
  // One row more than the list, for the header row.
  grid_.SetRowCount(model_.row_count() + 1);
  for (int i = 0; i < model_.row_count(); ++i) FillRow(i);
  grid_.SetRedraw(true, true);
  const int last = model_.row_count();
  // Focus lands on the new-entry row. With a kind filter the kind is stamped in by Create, so the
  // cursor starts at the count column instead of the kind column.
  grid_.SetFocusCell(last, model_.kind_filter() != 0 ? yc::kCount : yc::kKind);
  grid_.EnsureVisible(last, 0);
}

void YoungStockDialog::FillRow(int i) {
  const int row = i + 1;
  Result<YoungStockRow> cells = model_.Row(i);
  // If the record can't be read, the grid row keeps its previous contents.
  if (!cells.ok()) return;
  grid_.SetRowHeight(row, kRowHeight);
  // The record's file position is stored as the data of every cell in the row.
  const int32_t data = model_.position(i);
  for (int col = 0; col < yc::kCount_; ++col) {
    const YoungStockCell& c = (*cells)[static_cast<size_t>(col)];
    if (col == yc::kKind) {
      grid_.SetCellType(row, col, grid::CGridCellCombo::kClass);
      if (auto* combo = dynamic_cast<grid::CGridCellCombo*>(grid_.GetCell(row, col))) {
        std::vector<std::string> kinds;
        // Kinds 1 to 5 of text table 6 are the same texts Edit compares typed kinds against, so a
        // choice from this combo always matches one kind.
        for (int k = 1; k <= 5; ++k) kinds.push_back(grid::FromDisplayText(Text(6, k)));
        combo->SetChoices(kinds);
        combo->SetComboStyle(3);
      }
    }
    SetRegisterCell(grid_, row, col, c.text, {c.editable, kEditLimits[col]}, data);
  }
  grid_.RedrawRow(row);
}

void YoungStockDialog::ChooseKind(int kind) {
  model_.SetKindFilter(kind);
  // Button 0 shows the chosen kind's text; kind 0 shows the menu's first label.
  SetButtonText(*bar_, 0, Text(6, kind));
  ApplyLayout();
  Fill();
}

void YoungStockDialog::ApplyPenFilter() {
  // The typed pen is converted to file text and cut to four bytes before it is compared with the
  // filter the model holds.
  const std::string typed = FileTextFromUtf8(GetDlgItemText(ids::kPenFilter).toStdString(), 4);
  if (typed != model_.pen_filter()) {
    model_.SetPenFilter(typed);
    ApplyLayout();
    Fill();
  } else if (model_.row_count() > 0) {
    grid_.SetFocusCell(1, 1);
  }
  grid_.setFocus();
}

void YoungStockDialog::FocusPenEdit() {
  GotoDlgCtrl(ids::kPenFilter);
  // Selecting the whole text lets the next keystrokes replace the pen instead of adding to it.
  if (QLineEdit* pen = Edit(ids::kPenFilter)) pen->selectAll();
}

void YoungStockDialog::Delete() {
  const int row = grid_.GetFocusCell().row;
  // A delete is ignored during a cell edit, with no focused data row, or on the new-entry row.
  if (grid_.m_bEditInProgress || row < 1 || model_.is_new_entry(row - 1)) return;
  const grid::CellId focus = grid_.GetFocusCell();
  grid_.EnableSelection(true);
  // Columns 0 to 5 of the row are highlighted while the model asks for confirmation, then cleared
  // whatever the answer.
  grid_.SetSelectedRange(row, 0, row, 5, true);
  Result<bool> deleted = model_.Delete(row - 1);
  grid_.ResetSelectedRange();
  grid_.EnableSelection(false);
  if (!deleted.ok()) MessageBox(QString::fromStdString(deleted.status().message()));
  if (deleted.ok() && *deleted) {
    // The model has already erased the position, so removing the grid row keeps grid row i + 1
    // aligned with list row i.
    grid_.DeleteRow(row);
    grid_.InvalidateGrid();
  }
  // The old focus row is clamped to the last grid row. With a header, three data rows and the
  // new-entry row, deleting row 3 leaves four rows, and focus stays on row 3, which is now the
  // new-entry row.
  grid_.SetFocusCell(std::min(focus.row, grid_.GetRowCount() - 1), focus.col);
}

bool YoungStockDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kPenFilter) {
    if (code == ui::EN_SETFOCUS) {
      // Focus is taken off the grid while the pen is typed.
      grid_.SetFocusCell(-1, -1);
      ui::SoftInputPanel::Raise();
    } else if (code == ui::EN_KILLFOCUS) {
      // Leaving the pen edit without Enter puts back the filter actually in force, so unapplied
      // typing is dropped.
      SetDlgItemText(ids::kPenFilter, QString::fromStdString(FileTextUtf8(model_.pen_filter())));
    }
    return true;
  }
  switch (id) {
    case ids::kFirstMenu:
      OpenMenu(0);
      return true;
    case ids::kDeleteCommand:
      Delete();
      return true;
    case ids::kWorkList: {
      if (code != ui::BN_CLICKED) return false;
      YoungStockTreatmentDialog treatments(files_, this);
      treatments.DoModal();
      // The treatments screen can append or rewrite registrations in the same file, so the list is
      // rebuilt afterwards.
      Fill();
      grid_.setFocus();
      return true;
    }
    default:
      return Dialog::OnCommand(id, code, lParam);
  }
}

void YoungStockDialog::OnMenuChoice(int button, int item) {
  if (button == 0) ChooseKind(item - 1);
}

ui::LRESULT YoungStockDialog::OnEndEdit(int row, int col) {
  // Edits of the header row are refused; -1 reports a refused edit and 0 an accepted one.
  if (row < 1) return -1;
  Result<YoungStockModel::EditResult> edit = model_.Edit(row - 1, col, RegisterCellText(grid_, row, col));
  if (!edit.ok()) {
    MessageBox(QString::fromStdString(edit.status().message()));
    return -1;
  }
  if (!edit->accepted) return -1;
  if (edit->created) {
    // A created registration means the model has appended a new new-entry position, so the grid
    // grows by one row and that last list row is filled.
    grid_.SetRowCount(model_.row_count() + 1);
    FillRow(model_.row_count() - 1);
    if (row > kNewEntryRowsShown) SetTimer(kScrollTimer, 20);
  }
  // The edited row is repainted from the stored record, so a new registration's stamped kind, pen
  // or person becomes visible.
  FillRow(row - 1);
  ui::SoftInputPanel::Lower();
  return 0;
}

void YoungStockDialog::OnActivate(int row, int col) {
  // Read-only cells and the header open no pick list.
  if (row < 1 || (grid_.GetCellState(row, col) & grid::state::kReadOnly) != 0) return;
  const int i = row - 1;
  Result<YoungStockRecord> r = file_.Read(model_.position(i));
  if (!r.ok()) return;
  PickListDialog pick(files_, this);
  if (col == yc::kCode) {
    std::string code = r->text();
    pick.PickCode(&code);
    // Only a DoModal result of 1 writes the picked code or journal; any other result leaves the
    // record as it was.
    if (pick.DoModal() == 1) (void)model_.SetCode(i, code);
  } else if (col == yc::kJournal) {
    int32_t journal = r->journal();
    pick.PickJournal(&journal);
    if (pick.DoModal() == 1) (void)model_.SetJournal(i, journal);
  } else {
    return;
  }
  FillRow(i);
  grid_.setFocus();
}

ui::LRESULT YoungStockDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (id != ids::kGrid || header == nullptr) return Dialog::OnNotify(id, header);
  const auto* notify = static_cast<const grid::GridNotify*>(header);
  switch (header->code) {
    case grid::GRIDN_ENDEDIT:
      // An edit the grid itself rejected never reaches the model.
      if (!grid_.m_bLastEditAccepted) return 0;
      return OnEndEdit(notify->iRow, notify->iColumn);
    case grid::GRIDN_ACTIVATE:
      OnActivate(notify->iRow, notify->iColumn);
      return 0;
    case grid::GRIDN_ESCAPE:
    case grid::GRIDN_UPFROMTOP:
      // Escape, or moving up from the top row, hands the focus to the pen edit.
      FocusPenEdit();
      return 0;
    default:
      return 0;
  }
}

void YoungStockDialog::OnTimer(unsigned id) {
  // The timer fires only once, because it is killed before the scroll.
  KillTimer(id);
  if (id == kScrollTimer) grid_.EnsureVisible(grid_.GetRowCount() - 1, 0);
}

bool YoungStockDialog::PreTranslateMessage(const ui::Message& msg) {
  // Enter in the pen edit applies the filter and is consumed, so the dialog's default Enter
  // handling does not run.
  if (msg.message == ui::WM_KEYDOWN && msg.wParam == ui::VK_RETURN && GetFocusId() == ids::kPenFilter) {
    ApplyPenFilter();
    return true;
  }
  // While the pen edit has the focus, Escape ends the screen as usual.
  if (msg.message == ui::WM_KEYDOWN && msg.wParam == ui::VK_ESCAPE && GetFocusId() == ids::kPenFilter) {
    return Dialog::PreTranslateMessage(msg);
  }
  return RegisterScreen::PreTranslateMessage(msg);
}

void YoungStockDialog::OnOK() {
  // The screen closes only when no cell edit is in progress.
  if (!grid_.m_bEditInProgress) EndDialog(ui::IDOK);
}

// --- Treatments due --------------------------------------------------------------

YoungStockTreatmentDialog::YoungStockTreatmentDialog(DataFileSet& files, QWidget* parent)
    : RegisterScreen(DialogTemplateById(kYoungStockTreatmentTemplate), files, parent),
      file_(files),
      courses_(files),
      model_(file_, courses_),
      grid_(0, 0, 0, 0) {
  BindControl(ids::kGrid, grid_);
  uses_reader_ = false;
}

bool YoungStockTreatmentDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  NewCommandBar().AddButton({12, ids::kFirstMenu, QString(), 0,
                   MakeMenu({{1, QStringLiteral("-1")}, {2, QStringLiteral(" 0")}, {3, QStringLiteral("+1")}})});
  SetUpRegisterGrid(grid_, {32, -1, -1, 37, 112, 34, 43, 33, 34, 35}, {32, 90, 10, 48, 50, 37, 29, 50, 37, 60}, 22);
  // Only the name and step headers get texts of their own here.
  grid_.SetCellText(0, tc::kName, grid::FromDisplayText(Text(4, 7)));
  grid_.SetCellText(0, tc::kStep, "#");
  // Rows are the rules' rows by position: the list is not sorted.
  grid_.SetSortOnHeaderClick(false);
  Fill();
  grid_.setFocus();
  return false;
}

void YoungStockTreatmentDialog::OnSize(int width, int height) {
  Dialog::OnSize(width, height);
  grid_.setGeometry(-1, ui::CommandBar::kHeight, width + 3, 191);
}

void YoungStockTreatmentDialog::Fill() {
  if (Status s = model_.Fill(); !s.ok()) MessageBox(QString::fromStdString(s.message()));
  grid_.SetRowCount(static_cast<int>(model_.rows().size()) + 1);
  for (int i = 0; i < static_cast<int>(model_.rows().size()); ++i) FillRow(i);
  grid_.InvalidateGrid();
  // When any course is due, focus starts on the first row's done box.
  if (!model_.rows().empty()) grid_.SetFocusCell(1, tc::kDone);
}

void YoungStockTreatmentDialog::FillRow(int i) {
  const TreatmentRow& r = model_.rows()[static_cast<size_t>(i)];
  const int row = i + 1;
  // The course index is stored as the data of every cell in the row.
  const auto data = static_cast<int32_t>(r.course);
  grid_.SetRowHeight(row, 18);
  for (int col = 0; col < tc::kCount_; ++col) {
    if (col == tc::kDone) continue;
    // Only the amount, pigs and person columns are editable. Their limit of 12 matches the 12
    // bytes YoungStockTreatmentModel::Edit keeps.
    const bool editable = col >= tc::kAmount;
    SetRegisterCell(grid_, row, col, r.text[static_cast<size_t>(col)], {editable, editable ? 12 : 0}, data);
  }
  // The done column is drawn as a check box, locked once the follow-up step is done as well.
  SetCheckCell(grid_, row, tc::kDone, r.done, data, r.done_locked);
  grid_.RedrawRow(row);
}

void YoungStockTreatmentDialog::ChooseShift(int shift) {
  model_.SetShift(shift);
  // The button image follows the clamped shift: image 11 for -1, 12 for today and 13 for +1.
  bar_->SetButtonImage(0, 12 + model_.shift());
  Fill();
}

bool YoungStockTreatmentDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id != ids::kFirstMenu) return Dialog::OnCommand(id, code, lParam);
  OpenMenu(0);
  return true;
}

void YoungStockTreatmentDialog::OnMenuChoice(int button, int item) {
  if (button == 0) ChooseShift(item - 2);
}

ui::LRESULT YoungStockTreatmentDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (id != ids::kGrid || header == nullptr) return Dialog::OnNotify(id, header);
  const auto* notify = static_cast<const grid::GridNotify*>(header);
  const int i = notify->iRow - 1;
  switch (header->code) {
    case grid::GRIDN_ENDEDIT: {
      // Only the done box and the columns after it are passed to the model; edits of the header or
      // earlier columns are dropped.
      if (!grid_.m_bLastEditAccepted || i < 0 || notify->iColumn < tc::kDone) return 0;
      // The done box is sent as "1" or "0" from its check state, which is the form the model tests
      // for.
      const std::string text = notify->iColumn == tc::kDone
                                   ? std::string(CheckOf(grid_, notify->iRow, tc::kDone) ? "1" : "0")
                                   : RegisterCellText(grid_, notify->iRow, notify->iColumn);
      if (Status s = model_.Edit(i, notify->iColumn, text); !s.ok()) MessageBox(QString::fromStdString(s.message()));
      // The row is repainted even after an error, so it shows what the model last stored.
      FillRow(i);
      return 0;
    }
    case grid::GRIDN_ACTIVATE:
      if (i >= 0 && notify->iColumn == tc::kJournal) {
        // The journal number is taken from the displayed text of that row.
        int32_t journal = std::atoi(model_.rows()[static_cast<size_t>(i)].text[tc::kJournal].c_str());
        PickListDialog pick(files_, this);
        pick.PickJournal(&journal);
        pick.DoModal();  // shown for reference; the choice is not used
      }
      return 0;
    case grid::GRIDN_ESCAPE:
      // Escape closes the treatments screen through the same edit check as OK.
      OnOK();
      return 0;
    default:
      return 0;
  }
}

void YoungStockTreatmentDialog::OnOK() {
  if (!grid_.m_bEditInProgress) EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
