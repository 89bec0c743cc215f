/*
 * Numbers a litter's gilts in a five-column grid of id, sex, ear mark, pen and tag.
 * GiltNumberingModel holds the rows and decides each edit. Grid row 0 holds the headings, so model
 * row i shows at grid row i + 1, and FillRow and SyncRows copy model rows into the grid. Work that
 * must wait until a grid edit has finished is deferred through one-shot timers: adding a row,
 * dropping a new row and opening the id editor. The reader is on standby while an edit runs and is
 * attached again after an accepted edit.
 */
#include "handheld/registers/batches/gilt_numbering_dialog.h"

#include "handheld/datastore/animal_id.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/resources/dialogs/register_ids.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

namespace ids = register_ids;

namespace {

constexpr int kNumberingRowHeight = 18;
// The id takes the 12 characters an edit keeps (a prefix, five running
// digits and two year digits), so a proposal is never cut short.
constexpr int kLimits[5] = {12, 1, 2, 4, 12};

}  // namespace

GiltNumberingDialog::GiltNumberingDialog(DataFileSet& files, QWidget* parent)
    : BatchScreen(DialogTemplateById(kGiltNumberingTemplate), files, parent),
      model_(gilts_, hold_, prompts_),
      grid_(0, 0, 0, 0) {
  BindControl(ids::kGrid, grid_);
}

GiltNumberingDialog::~GiltNumberingDialog() { reader_.Detach(false); }

Status GiltNumberingDialog::SetLitter(const SowRecord& sow, int female_max, int16_t farrowing_day) {
  return model_.SetLitter(sow, female_max, farrowing_day);
}

bool GiltNumberingDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  NewCommandBar().AddButton({1, ids::kAddCommand, QString::fromStdString(RegisterText(1, 12))});
  bar_->AddButton({0, ids::kDeleteCommand, QString::fromStdString(RegisterText(1, 13))});
  AddReaderButton();
  // Put on standby here; attached after the first accepted edit.
  reader_.Standby();
  SetUpRegisterGrid(grid_, {15, 70, 71, 37, 67}, {92, 18, 36, 48, 84}, 22);
  SyncRows();
  // With at least one numbered animal, the focus starts on the sex column of the first animal.
  if (model_.numbered() > 0) grid_.SetFocusCell(1, 1);
  grid_.setFocus();
  return false;
}

void GiltNumberingDialog::OnSize(int width, int height) {
  Dialog::OnSize(width, height);
  grid_.setGeometry(-1, ui::CommandBar::kHeight, width + 3, 189);
}

void GiltNumberingDialog::FillRow(int i) {
  const LitterAnimal a = model_.row(i);
  const int row = i + 1;
  grid_.SetRowHeight(row, kNumberingRowHeight);
  // The sex column shows text-table row 84 for sex 0 and row 85 for any other value.
  const std::string texts[5] = {FileTextUtf8(a.dyr_id), RegisterText(6, 84 + (a.sex == 0 ? 0 : 1)),
                                FileTextUtf8(a.ear_mark), FileTextUtf8(a.pen), FormatAnimalId(a.tag)};
  for (int col = 0; col < 5; ++col) {
    // Each cell gets model_.open() and its column's kLimits entry, for example 12 characters for
    // the id and tag columns.
    SetRegisterCell(grid_, row, col, texts[col], {model_.open(), kLimits[col], 2});
  }
  grid_.RedrawRow(row);
}

void GiltNumberingDialog::SyncRows() {
  // One extra row for the headings, so 3 animals give 4 grid rows.
  grid_.SetRowCount(model_.row_count() + 1);
  for (int i = 0; i < model_.row_count(); ++i) FillRow(i);
  grid_.InvalidateGrid();
}

void GiltNumberingDialog::AddRow() {
  if (grid_.m_bEditInProgress) {
    // Moving the focus ends the edit; its end asks for the row again.
    add_after_edit_ = true;
    const grid::CellId focus = grid_.GetFocusCell();
    // The focus goes to column 1 when the editor is in column 0 and to column 0 otherwise, so it
    // always leaves the edited cell.
    grid_.SetFocusCell(focus.row, focus.col == 0 ? 1 : 0);
    return;
  }
  // If the model refuses a new row, nothing changes on screen.
  if (!model_.AddRow()) return;
  SyncRows();
  // After the add, row_count() equals the new row's grid row, which is the last one.
  const int row = model_.row_count();
  grid_.SetFocusCell(row, 0);
  grid_.EnsureVisible(row, 0);
  // kEditIdTimer then posts F2 to the grid, unless an edit is already running.
  SetTimer(kEditIdTimer, 20);
}

void GiltNumberingDialog::DeleteLastRow() {
  if (grid_.m_bEditInProgress || model_.row_count() == 0) return;
  // The reader is on standby during the delete and is attached again afterwards, whether or not
  // the delete succeeded.
  reader_.Standby();
  const bool deleted = model_.DeleteLastRow();
  reader_.AttachIfLinked();
  if (!deleted) return;
  SyncRows();
  if (model_.row_count() > 0) grid_.SetFocusCell(model_.row_count(), 0);
}

ui::LRESULT GiltNumberingDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (id != ids::kGrid || header == nullptr) return Dialog::OnNotify(id, header);
  const auto* notify = static_cast<const grid::GridNotify*>(header);
  switch (header->code) {
    case grid::GRIDN_BEGINEDIT:
      // Starting an edit clears tag_given_ and puts the reader on standby until an accepted edit
      // attaches it again.
      tag_given_ = false;
      reader_.Standby();
      return 0;
    case grid::GRIDN_ESCAPE:
      // Escape in the grid closes the screen through OnOK, the same as the OK button.
      OnOK();
      return 0;
    case grid::GRIDN_ENDEDIT:
      if (!grid_.m_bLastEditAccepted) {
        // A rejected or cancelled id edit on the newly added last row removes that row through
        // kDropRowTimer, not at once.
        if (notify->iColumn == 0 && model_.has_new_row() && notify->iRow == model_.row_count()) {
          SetTimer(kDropRowTimer, 20);
        }
        return 0;
      }
      return OnEndEdit(notify->iRow, notify->iColumn);
    default:
      return 0;
  }
}

ui::LRESULT GiltNumberingDialog::OnEndEdit(int row, int col) {
  const int i = row - 1;
  const std::string text = FileTextFromUtf8(RegisterCellText(grid_, row, col), 12);
  bool accepted = false;
  switch (col) {
    case 0: {
      const GiltNumberingModel::Edit edit = model_.SetId(i, text);
      // The model asks for the new row to be dropped. The row is removed by the timer, and nothing
      // else of this edit runs.
      if (edit == GiltNumberingModel::Edit::kDropNewRow) {
        SetTimer(kDropRowTimer, 20);
        return 0;
      }
      // A refused id cancels an add that was requested while the edit was running.
      if (edit == GiltNumberingModel::Edit::kRefused) add_after_edit_ = false;
      accepted = edit == GiltNumberingModel::Edit::kAccepted;
      break;
    }
    case 1: accepted = model_.SetSex(i, text); break;
    case 2: accepted = model_.SetEarMark(i, text); break;
    case 3: accepted = model_.SetPen(i, text); break;
    case 4: accepted = model_.SetTag(i, text); break;
    default: break;
  }
  // An add requested during the edit is sent again now, whether or not this edit was accepted.
  if (add_after_edit_) {
    add_after_edit_ = false;
    SetTimer(kAddRowTimer, 20);
  }
  // A refused value returns -1 without refilling the row or attaching the reader.
  if (!accepted) return -1;
  FillRow(i);
  reader_.AttachIfLinked();
  return 0;
}

void GiltNumberingDialog::OnTimer(unsigned id) {
  // Each timer fires once, because it is killed before its work runs.
  KillTimer(id);
  switch (id) {
    case kEditIdTimer:
      if (!grid_.m_bEditInProgress) ui::PostMessage(grid_.hwnd(), ui::WM_KEYDOWN, ui::VK_F2);
      break;
    case kDropRowTimer:
      model_.DropNewRow();
      SyncRows();
      // The focus returns to the sex column of the last remaining row.
      if (model_.row_count() > 0) grid_.SetFocusCell(model_.row_count(), 1);
      break;
    case kAddRowTimer:
      // The add command is posted to this screen, so it arrives through OnCommand like a button
      // press.
      PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kAddCommand, 0), 0);
      break;
    default:
      break;
  }
}

void GiltNumberingDialog::ShowOnReader(int i) {
  if (!reader_.present()) return;
  const LitterAnimal a = model_.row(i);
  const std::string female(TableText(6, 84));
  const std::string male(TableText(6, 85));
  theIsoReader->ShowText(0, 0, a.dyr_id, 2);
  theIsoReader->ShowText(1, 0, "Trp.", 0);
  theIsoReader->ShowText(1, 0, FormatAnimalId(a.tag), 2);
  theIsoReader->ShowText(2, 0, "K\xF8n", 0);
  theIsoReader->ShowText(2, 0, a.sex == 0 ? female : male, 2);
  theIsoReader->ShowText(3, 0, female, 0);
  // The middle prompt shows only while the row count is below both animal_max() and
  // kMaxLitterAnimals. For example, 8 rows against a maximum of 8 hides it.
  if (model_.row_count() < std::min(model_.animal_max(), batch_layout::kMaxLitterAnimals)) {
    theIsoReader->ShowText(3, 0, "N\xE6ste", 1);
  }
  theIsoReader->ShowText(3, 0, male, 2);
}

void GiltNumberingDialog::OnTag() {
  // With no rows, the reader only shows a message and the tag is dropped.
  if (model_.row_count() == 0) {
    if (reader_.present()) theIsoReader->ShowText(0, 0, "Ingen dyr", 0);
    return;
  }
  // Converts the grid focus row to a model row, with the heading row 0 counting as model row 0.
  const int focus = std::max(grid_.GetFocusCell().row - 1, 0);
  const int row = model_.ReadTag(focus, tag_given_, reader_.tag_number());
  // A negative row means the model did not place the tag, and nothing changes.
  if (row < 0) return;
  SyncRows();
  grid_.SetFocusCell(row + 1, 4);
  grid_.EnsureVisible(row + 1, 4);
  ShowOnReader(row);
  // Reader keys set the sex of the row that tag_row_ names.
  tag_row_ = row;
  tag_given_ = true;
}

ui::LRESULT GiltNumberingDialog::OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
  switch (message) {
    case ui::WM_READER_KEY:
      // Keys are ignored until a tag has set tag_row_ to a row, and also when no reader is
      // present.
      if (tag_row_ >= 0 && reader_.present() && model_.SetSexByKey(tag_row_, theIsoReader->key())) {
        FillRow(tag_row_);
        ShowOnReader(tag_row_);
      }
      return 0;
    default:
      return BatchScreen::OnPrivateMessage(message, wParam, lParam);
  }
}

void GiltNumberingDialog::OnCancel() {
  // An open editor is sent Escape directly before OnOK is called, because OnOK does nothing while
  // an edit is still in progress.
  if (QWidget* editor = grid_.m_bEditInProgress ? grid_.OpenEditorWidget() : nullptr) {
    ui::Message escape;
    escape.target = editor;
    escape.message = ui::WM_KEYDOWN;
    escape.wParam = ui::VK_ESCAPE;
    DispatchDirect(escape);
  }
  OnOK();
}

void GiltNumberingDialog::OnOK() {
  if (grid_.m_bEditInProgress) return;
  reader_.Standby();
  // A failed Finish is shown in a message box, but the dialog still closes with IDOK.
  if (Status s = model_.Finish(); !s.ok()) MessageBox(QString::fromStdString(s.message()));
  if (reader_.present()) theIsoReader->ClearDisplay();
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
