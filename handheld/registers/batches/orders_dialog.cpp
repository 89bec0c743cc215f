/*
 * Shows the orders of "Bestil.dat" in a grid, and for an activated order a second dialog over
 * OrderAnimalsModel that lists its gilts. In both grids row 0 is the header, so grid row r shows
 * order or model row r - 1. The orders dialog writes the number ordered as soon as an edit of
 * column 2 ends. The animals dialog passes ticks, typed ids, pens, menu choices and tag reads to
 * the model, then redraws rows and the counts line from it. SetOrder must come before the animals
 * dialog is shown, because its setup reads the model.
 */
#include "handheld/registers/batches/orders_dialog.h"

#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/register_ids.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_model.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

namespace ids = register_ids;

namespace {

constexpr int kOrderRowHeight = 17;
// A value-initialised look is read-only. In the editable looks below, the second field equals the
// length the column's text is cut to when read back: 4 for the pen, 13 for a typed id.
constexpr CellLook kOrderReadOnly{};
// Follows menu items 1..10, which are the select modes themselves; OnMenuChoice maps it to
// kOrderDelivery.
constexpr int kDeliveryItem = 11;

QString Text(int table, int row) { return QString::fromStdString(RegisterText(table, row)); }

// Mode m shows m - 1 weeks, so mode 1 (the reference week alone) reads 0 and mode 3 reads 2.
QString AgeWindowText(int mode) {
  if (mode == kOrderDelivery) return Text(2, 30);
  return QString::fromStdString(Format("\xC2\xB1 %d %s", mode - 1, RegisterText(2, 31).c_str()));
}

}  // namespace

// --- Orders -------------------------------------------------------------------

OrdersDialog::OrdersDialog(DataFileSet& files, QWidget* parent)
    : RegisterScreen(DialogTemplateById(kOrdersTemplate), files, parent), orders_(files), grid_(0, 0, 0, 0) {
  BindControl(ids::kGrid, grid_);
}

// The grid has one row per order plus the header row. Only column 2 of rows marked editable takes
// input. Focus goes to row 1 only when an order exists, since the row would otherwise be missing.
bool OrdersDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetUpRegisterGrid(grid_, {68, 12, 25, 69, 70, 14}, {66, 48, 30, 21, 21, 41}, 18);
  const std::vector<OrderRow> rows = OrderRows(orders_, files_.settings().HerdDayBase);
  grid_.SetRowCount(static_cast<int>(rows.size()) + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const OrderRow& o = rows[i];
    grid_.SetRowHeight(row, kOrderRowHeight);
    const std::string texts[6] = {o.customer, o.day, o.ordered, o.age, o.sex, o.breed};
    for (int col = 0; col < 6; ++col) {
      const bool editable = col == 2 && o.ordered_editable;
      SetRegisterCell(grid_, row, col, texts[col], editable ? CellLook{true, 3} : kOrderReadOnly);
    }
  }
  if (!rows.empty()) grid_.SetFocusCell(1, 0);
  grid_.setFocus();
  return false;
}

void OrdersDialog::OnSize(int width, int height) {
  Dialog::OnSize(width, height);
  grid_.setGeometry(-1, -1, width + 3, 191);
}

ui::LRESULT OrdersDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (id != ids::kGrid || header == nullptr) return Dialog::OnNotify(id, header);
  const auto* notify = static_cast<const grid::GridNotify*>(header);
  // Grid row r is order r - 1; the header row gives -1, which every case below ignores.
  const int index = notify->iRow - 1;
  switch (header->code) {
    case grid::GRIDN_SELCHANGED:
      if (index >= 0) {
        if (Result<OrderRecord> o = orders_.Read(index); o.ok()) {
          SetDlgItemText(ids::kInfo1, QString::fromStdString(FileTextUtf8(o->customer() + " " + o->customer2())));
        }
      }
      return 0;
    case grid::GRIDN_ENDEDIT:
      // Cancelled edits and other columns change nothing. The typed text goes straight to the
      // file, and a failure is only reported.
      if (!grid_.m_bLastEditAccepted || index < 0 || notify->iColumn != 2) return 0;
      if (Status s = SetNumberOrdered(orders_, index, RegisterCellText(grid_, notify->iRow, 2)); !s.ok()) {
        MessageBox(QString::fromStdString(s.message()));
      }
      return 0;
    case grid::GRIDN_ACTIVATE:
      if (index >= 0) {
        if (Result<OrderRecord> o = orders_.Read(index); o.ok()) {
          // A new animals dialog for each activation. SetOrder precedes DoModal because
          // OnInitDialog and the command bar read the model.
          OrderAnimalsDialog animals(files_, this);
          animals.SetOrder(index, *o);
          animals.DoModal();
        }
      }
      return 0;
    default:
      return 0;
  }
}

void OrdersDialog::OnOK() {
  // OK is ignored while a cell is being edited, so closing cannot cut the edit off.
  if (!grid_.m_bEditInProgress) EndDialog(ui::IDOK);
}

// --- The animals of an order -----------------------------------------------------

OrderAnimalsDialog::OrderAnimalsDialog(DataFileSet& files, QWidget* parent)
    : RegisterScreen(DialogTemplateById(kOrderAnimalsTemplate), files, parent),
      gilts_(files),
      prompts_(this),
      grid_(0, 0, 0, 0),
      stats_(0, 0, 0, 0) {
  BindControl(ids::kCounts, counts_);
  BindControl(ids::kGrid, grid_);
  BindControl(ids::kSecondGrid, stats_);
}

// Releases the reader however the dialog ends.
OrderAnimalsDialog::~OrderAnimalsDialog() { reader_.Detach(false); }

// Replaces any earlier model. The model keeps references to gilts_ and prompts_, which live as
// long as this dialog.
void OrderAnimalsDialog::SetOrder(int order_index, const OrderRecord& order) {
  model_ = std::make_unique<OrderAnimalsModel>(gilts_, prompts_, order_index, order);
}

// The command bar is built before Fill because it reads may_choose and the select mode. Fill then
// lists the gilts of the model's starting mode.
bool OrderAnimalsDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  counts_.setReadOnly(true);
  // Rows are the rules' rows by position: the list is not sorted.
  grid_.SetSortOnHeaderClick(false);
  SetUpRegisterGrid(grid_, {-1, 15, 37, 14, 69, 16, 71, 16}, {18, 75, 48, 41, 19, 32, 36, 32}, 19);
  BuildCommandBar();
  reader_.AttachIfWanted();
  Fill();
  return false;
}

// The age menu exists only when the order's gilts may be chosen; without it the breed menu takes
// the first menu id. Age items 1..10 are select modes and item 11 is delivery; breed item 1 is
// equal and item 2 is free.
void OrderAnimalsDialog::BuildCommandBar() {
  NewCommandBar();
  if (model_->may_choose()) {
    auto menu = std::make_shared<ui::Menu>();
    for (int item = 1; item <= 10; ++item) menu->AppendItem(item, AgeWindowText(item));
    menu->AppendItem(kDeliveryItem, Text(2, 30));
    age_button_ = bar_->AddButton({-1, ids::kFirstMenu, AgeWindowText(model_->select_mode()), 0, menu});
  }
  breed_button_ = bar_->AddButton({-1, model_->may_choose() ? ids::kSecondMenu : ids::kFirstMenu, Text(6, 14), 0,
                                   MakeMenu({{1, Text(6, 14)}, {2, Text(2, 32)}})});
  bar_->AddButton({0, ids::kDeleteCommand, Text(1, 13)});
  bar_->AddButton({1, ids::kAddCommand, Text(1, 12)});
  AddReaderButton();
}

void OrderAnimalsDialog::OnSize(int width, int height) {
  Dialog::OnSize(width, height);
  grid_.setGeometry(-1, 24, width + 3, 159);
}

// Refills the order's info lines, reloads the model and rebuilds every grid row. A failing model
// Fill is reported, but the grid is still rebuilt from the model's rows.
void OrderAnimalsDialog::Fill() {
  const OrderRecord& o = model_->order();
  SetDlgItemText(ids::kInfo1, QString::fromStdString(FileTextUtf8(o.customer() + " " + o.customer2())));
  // Example: 3 ordered, breed LY, sex 0, age 10 gives 3, LY and the text for sex 0, then the age
  // label, 10 and the weeks text.
  SetDlgItemText(ids::kInfo2, QString::fromStdString(Format(
                                  "%d %s %s, %s %d %s", o.ordered(), FileTextUtf8(o.breed()).c_str(),
                                  RegisterText(2, o.sex() == 0 ? 39 : 40).c_str(), RegisterText(6, 82).c_str(),
                                  o.age_weeks(), RegisterText(2, 31).c_str())));
  SetDlgItemText(ids::kInfo3, QString::fromStdString(FileTextUtf8(o.text1())));
  SetDlgItemText(ids::kInfo4, QString::fromStdString(FileTextUtf8(o.text2())));
  if (Status s = model_->Fill(); !s.ok()) MessageBox(QString::fromStdString(s.message()));
  grid_.SetRowCount(static_cast<int>(model_->rows().size()) + 1);
  for (int i = 0; i < static_cast<int>(model_->rows().size()); ++i) FillRow(i);
  grid_.InvalidateGrid();
  ShowCounts();
}

// Each cell carries the gilt index as its data, so an activation can find the gilt from column 1.
// A row added for a typed id has no gilt yet: its cells are blank with data -1, and only column 1
// is editable, up to 13 characters.
void OrderAnimalsDialog::FillRow(int i) {
  const OrderAnimalRow& r = model_->rows()[static_cast<size_t>(i)];
  const int row = i + 1;
  grid_.SetRowHeight(row, kOrderRowHeight);
  const int32_t data = r.gilt;
  if (r.gilt < 0) {
    for (int col = 0; col < 8; ++col) SetRegisterCell(grid_, row, col, "", {col == 1, col == 1 ? 13 : 0}, -1);
    return;
  }
  SetCheckCell(grid_, row, 0, r.checked, data);
  SetRegisterCell(grid_, row, 1, FileTextUtf8(r.dyr_id), kOrderReadOnly, data);
  SetRegisterCell(grid_, row, 2, FileTextUtf8(r.pen), {true, 4}, data);
  SetRegisterCell(grid_, row, 3, FileTextUtf8(r.breed), kOrderReadOnly, data);
  SetRegisterCell(grid_, row, 4, Format("%d", r.age_weeks), kOrderReadOnly, data);
  SetRegisterCell(grid_, row, 5, Format("%d", r.index_number), kOrderReadOnly, data);
  SetRegisterCell(grid_, row, 6, FileTextUtf8(r.ear_tag), {false, 0, 0}, data);
  SetRegisterCell(grid_, row, 7, "", {true, 0}, data);
  grid_.RedrawRow(row);
}

void OrderAnimalsDialog::ShowCounts() { counts_.setText(QString::fromStdString(model_->CountsLine())); }

// Does nothing until a gilt is chosen. Only ages with a non-zero count get a line, and the end
// buckets read "<=0" and ">=100". One gilt aged 15 weeks gives the single line "15" with 1.
void OrderAnimalsDialog::ShowStatistics() {
  if (model_->chosen() <= 0) return;
  SetUpRegisterGrid(stats_, {82, 31}, {40, 40}, 19);
  std::vector<std::pair<std::string, int>> lines;
  for (int age = 0; age < AgeHistogram::kSize; ++age) {
    const int n = model_->histogram().count(age);
    if (n <= 0) continue;
    lines.emplace_back(age == 0 ? "<=0" : age == AgeHistogram::kSize - 1 ? ">=100" : Format("%d", age), n);
  }
  stats_.SetRowCount(static_cast<int>(lines.size()) + 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    SetRegisterCell(stats_, static_cast<int>(i) + 1, 0, lines[i].first, kOrderReadOnly);
    SetRegisterCell(stats_, static_cast<int>(i) + 1, 1, Format("%d", lines[i].second), kOrderReadOnly);
  }
  stats_.show();
  stats_.raise();
}

// Other buttons are ignored. The button text follows the model's select mode after the choice, and
// the list is refilled even when the model reported an error.
void OrderAnimalsDialog::OnMenuChoice(int button, int item) {
  Status s;
  if (button == age_button_) {
    s = model_->ChooseSelectMode(item == kDeliveryItem ? kOrderDelivery : item);
    SetButtonText(*bar_, button, AgeWindowText(model_->select_mode()));
  } else if (button == breed_button_) {
    s = model_->ChooseBreedMode(item == 2 ? BreedMode::kFree : BreedMode::kEqual);
    SetButtonText(*bar_, button, item == 2 ? Text(2, 32) : Text(6, 14));
  } else {
    return;
  }
  if (!s.ok()) MessageBox(QString::fromStdString(s.message()));
  Fill();
}

bool OrderAnimalsDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  switch (id) {
    case ids::kFirstMenu:
      OpenMenu(0);
      return true;
    case ids::kSecondMenu:
      OpenMenu(breed_button_);
      return true;
    // A focus on the header row or an open edit deletes nothing. The reader is in standby while
    // the model may ask its question. The grid row is removed only when the model removed its row,
    // and focus stays at the same position or moves to the new last row.
    case ids::kDeleteCommand: {
      const int row = grid_.GetFocusCell().row;
      if (grid_.m_bEditInProgress || row < 1) return true;
      reader_.Standby();
      Result<bool> deleted = model_->DeleteRow(row - 1);
      reader_.AttachIfLinked();
      if (deleted.ok() && *deleted) {
        grid_.DeleteRow(row);
        const int last = grid_.GetRowCount() - 1;
        if (last >= 1) grid_.SetFocusCell(std::min(row, last), 1);
        grid_.InvalidateGrid();
        ShowCounts();
      }
      return true;
    }
    // The model's new row i is grid row i + 1, so the grid needs i + 2 rows. Editing of the id
    // cell is started by a timer that posts F2 after this command returns.
    case ids::kAddCommand: {
      if (grid_.m_bEditInProgress) return true;
      const int i = model_->AddEmptyRow();
      grid_.SetRowCount(i + 2);
      FillRow(i);
      grid_.SetFocusCell(i + 1, 1);
      grid_.EnsureVisible(i + 1, 1);
      SetTimer(kEditIdTimer, 10);
      return true;
    }
    case ids::kReaderCommand:
      reader_.OnButton();
      return true;
    case ids::kGiltCardCommand:
      // The gilt card, installed under its main-menu icon, opens on CardGiltIndex.
      RunMenuScreen(menu_ids::kGiltsIcon, false, this);
      return true;
    default:
      return Dialog::OnCommand(id, code, lParam);
  }
}

ui::LRESULT OrderAnimalsDialog::OnEndEdit(int row, int col) {
  // Grid row r is model row r - 1, and rows beyond the model are ignored.
  const int i = row - 1;
  if (i < 0 || i >= static_cast<int>(model_->rows().size())) return 0;
  Status s;
  switch (col) {
    case 0:
      s = model_->SetChecked(i, CheckOf(grid_, row, 0));
      ShowCounts();
      break;
    case 1: {
      // An emptied id cell has its row removed through kRemoveRowTimer. When TakeTyped refuses the
      // text, -1 goes back to the grid and the row is not refilled.
      const std::string text = FileTextFromUtf8(RegisterCellText(grid_, row, 1), 13);
      if (text.empty()) {
        SetTimer(kRemoveRowTimer, 20);
        return 0;
      }
      if (!model_->TakeTyped(i, text)) return -1;
      FillRow(i);
      ShowCounts();
      return 0;
    }
    case 2:
      // The pen is cut to 4 characters here, the same limit the model keeps.
      s = model_->SetPen(i, FileTextFromUtf8(RegisterCellText(grid_, row, 2), 4));
      break;
    default:
      return 0;
  }
  if (!s.ok()) MessageBox(QString::fromStdString(s.message()));
  return 0;
}

ui::LRESULT OrderAnimalsDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (header == nullptr) return Dialog::OnNotify(id, header);
  // Holding the counts line opens the age statistics.
  if (id == ids::kCounts && header->code == kHoldActivateCode) {
    ShowStatistics();
    return 0;
  }
  if (id != ids::kGrid) return Dialog::OnNotify(id, header);
  const auto* notify = static_cast<const grid::GridNotify*>(header);
  switch (header->code) {
    case grid::GRIDN_ENDEDIT: {
      // A cancelled edit on an added row without a gilt has that row removed by timer, so no empty
      // row stays behind.
      const bool added = notify->iRow >= 1 && model_->rows()[static_cast<size_t>(notify->iRow - 1)].gilt < 0;
      if (!grid_.m_bLastEditAccepted) {
        if (added) SetTimer(kRemoveRowTimer, 20);
        return 0;
      }
      return OnEndEdit(notify->iRow, notify->iColumn);
    }
    case grid::GRIDN_ACTIVATE: {
      // Opens the gilt card for the gilt index stored in column 1; the header and added rows (data
      // -1) open nothing. The reader stays in standby while the card is open.
      const int gilt = grid_.GetCellData(notify->iRow, 1);
      if (notify->iRow < 1 || gilt < 0) return 0;
      reader_.Standby();
      CardOpenMode = 0;
      CardGiltIndex = gilt;
      OnCommand(ids::kGiltCardCommand, 0, 0);
      reader_.AttachIfLinked();
      grid_.setFocus();
      return 0;
    }
    default:
      return 0;
  }
}

// Each timer fires once, since it is killed before acting. The remove timer deletes the last row
// only while it is still an added row without a gilt, which keeps grid row last and model row last
// - 1 in step.
void OrderAnimalsDialog::OnTimer(unsigned id) {
  KillTimer(id);
  if (id == kEditIdTimer) {
    ui::PostMessage(grid_.hwnd(), ui::WM_KEYDOWN, ui::VK_F2);
  } else if (id == kRemoveRowTimer) {
    const int last = grid_.GetRowCount() - 1;
    if (last >= 1 && model_->rows().back().gilt < 0) {
      model_->RemoveRow(last - 1);
      grid_.DeleteRow(last);
      grid_.InvalidateGrid();
    }
    if (grid_.GetRowCount() > 1) grid_.SetFocusCell(grid_.GetRowCount() - 1, 1);
  }
}

// Unknown tags and gilts not on this list leave the grid as it is. For a listed gilt, focus moves
// to its pen column in grid row + 1. Only a newly checked gilt redraws its row and the counts.
void OrderAnimalsDialog::OnTag() {
  const OrderAnimalsModel::TagResult result =
      model_->ReadTag(reader_.text_tags(), reader_.tag_number(), reader_.tag_text());
  switch (result.outcome) {
    case OrderAnimalsModel::TagOutcome::kNoGilt:
      reader_.ShowUnknownTag();
      return;
    case OrderAnimalsModel::TagOutcome::kNotListed:
      return;
    case OrderAnimalsModel::TagOutcome::kAlreadyChecked:
      reader_.SetLight('f');
      break;
    case OrderAnimalsModel::TagOutcome::kChecked:
      reader_.SetLight('e');
      FillRow(result.row);
      ShowCounts();
      break;
  }
  grid_.SetFocusCell(result.row + 1, 2);
  grid_.EnsureVisible(result.row + 1, 2);
  grid_.setFocus();
}

ui::LRESULT OrderAnimalsDialog::OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
  switch (message) {
    case ui::WM_READER_TAG:
      OnTag();
      return 0;
    default:
      return RegisterScreen::OnPrivateMessage(message, wParam, lParam);
  }
}

// OK first hides an open statistics grid, and during a cell edit it does nothing. When delivering,
// the close question is asked with the reader in standby, before the reader is released and the
// dialog ends.
void OrderAnimalsDialog::OnOK() {
  if (stats_.isVisible()) {
    stats_.hide();
    return;
  }
  if (grid_.m_bEditInProgress) return;
  if (model_->delivering()) {
    reader_.Standby();
    if (Status s = model_->DeliveryClose(); !s.ok()) MessageBox(QString::fromStdString(s.message()));
  }
  reader_.Detach(false);
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
