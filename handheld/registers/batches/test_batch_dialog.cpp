/*
 * Two grids share one rectangle: batches_ lists the test batches, and animals_ shows the animals
 * of the one batch that is open; only one of them is in use at a time. OnInitDialog loads the
 * model and fills grid row i+1 from model row i, leaving row 0 as the header. Activating a batch
 * row, or creating a batch, opens that batch: the batch grid is disabled, the animal grid is
 * shown, and delete and reader buttons are added to the command bar. Finished cell edits go from
 * OnNotify to OnBatchEdit or OnAnimalEdit, which call model setters and redraw the row only when
 * the setter accepts the value. OK, Escape and Cancel first close an open batch and only end the
 * dialog after that. Around every modal prompt the reader is put on standby and then re-attached.
 */
#include "handheld/registers/batches/test_batch_dialog.h"

#include "handheld/datastore/day_number.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/registers/batches/batch_identity_dialog.h"
#include "handheld/registers/gilts/gilt_picker.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/register_ids.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

namespace ids = register_ids;

namespace {

constexpr int kTestBatchRowHeight = 18;
constexpr int kHeaderHeight = 22;
constexpr CellLook kTestReadOnly{};
constexpr CellLook kEditable{true, 14};

std::string Number(long value) { return Format("%ld", value); }

}  // namespace

// The model is handed a picker that lets the user choose among several matching gilts.
TestBatchDialog::TestBatchDialog(DataFileSet& files, QWidget* parent)
    : BatchScreen(DialogTemplateById(kTestBatchTemplate), files, parent),
      model_(gilts_, hold_, prompts_,
             [this](const std::vector<int>& offered) {
               // The reader is put on standby while the modal picker is shown and re-attached once
               // it closes; the picker's chosen index is returned to the model.
               reader_.Standby();
               const int chosen = PickGilt(this, gilts_, offered);
               reader_.AttachIfLinked();
               return chosen;
             }),
      batches_(0, 0, 0, 0),
      animals_(0, 0, 0, 0) {
  BindControl(ids::kGrid, batches_);
  BindControl(ids::kSecondGrid, animals_);
}

// Detaches the reader, so no reader stays attached once the dialog has gone.
TestBatchDialog::~TestBatchDialog() { reader_.Detach(true); }

// Returns false because the focus has already been set here explicitly.
bool TestBatchDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  NewCommandBar().AddButton({1, ids::kAddCommand, QString::fromStdString(RegisterText(1, 12))});
  SetUpRegisterGrid(batches_, {89, 14, 83, 25, 90}, {72, 41, 39, 32, 46}, kHeaderHeight);
  // The id column holds an 11-character id inside the focus frame too; the
  // age column (three digits) gives it the pixels.
  SetUpRegisterGrid(animals_, {15, 26, 12, 82, -1}, {72, 38, 46, 38, 8}, kHeaderHeight);
  // A load error shows a box naming Hold.dat, but the dialog carries on with whatever rows Load
  // managed to gather.
  if (!model_.Load().ok()) MessageBox(QStringLiteral("Hold.dat"));
  // One extra row is added for the header at row 0.
  batches_.SetRowCount(static_cast<int>(model_.rows().size()) + 1);
  for (int i = 0; i < static_cast<int>(model_.rows().size()); ++i) FillBatchRow(i);
  if (!model_.rows().empty()) batches_.SetFocusCell(1, 0);
  batches_.setFocus();
  return false;
}

void TestBatchDialog::OnSize(int width, int height) {
  Dialog::OnSize(width, height);
  // Both grids are given the same rectangle; OpenStoredBatch shows animals_ on top and CloseBatch
  // hides it again.
  const QRect place(7, ui::CommandBar::kHeight, width - 13, 189);
  batches_.setGeometry(place);
  animals_.setGeometry(place);
}

void TestBatchDialog::FillBatchRow(int i) {
  const BatchRow& b = model_.rows()[static_cast<size_t>(i)];
  const int row = i + 1;
  const auto data = static_cast<int32_t>(b.record);
  batches_.SetRowHeight(row, kTestBatchRowHeight);
  // The batch id cell is editable only when the model marks the row id_editable, meaning an open
  // batch created here.
  SetRegisterCell(batches_, row, 0, Number(b.batch_id), b.id_editable ? CellLook{true, 9} : kTestReadOnly, data);
  SetRegisterCell(batches_, row, 1, FileTextUtf8(b.breed), kTestReadOnly, data);
  // Sex 0 takes text 84; any other value takes text 85.
  SetRegisterCell(batches_, row, 2, RegisterText(6, 84 + (b.sex == 0 ? 0 : 1)), kTestReadOnly, data);
  SetRegisterCell(batches_, row, 3, Number(b.animals), kTestReadOnly, data);
  SetCheckCell(batches_, row, 4, b.closed, data);
  batches_.RedrawRow(row);
}

void TestBatchDialog::FillAnimalRow(int i) {
  const int row = i + 1;
  animals_.SetRowHeight(row, kTestBatchRowHeight);
  const BatchRecord& batch = model_.open_batch();
  // An index at or past animal_count is the blank appended row. Columns 0 to 2 (id, weight, test
  // day) are made editable so a new animal can be typed in.
  if (i >= batch.animal_count()) {
    for (int col = 0; col < 5; ++col) SetRegisterCell(animals_, row, col, "", col < 3 ? kEditable : kTestReadOnly);
    return;
  }
  const BatchAnimal a = batch.animal(i);
  // Age in days. For example, test day 1200 and birth day 1130 give an age of 70.
  const int age = a.test_day - a.birth_day;
  const int herd_base = files_.settings().HerdDayBase;
  SetRegisterCell(animals_, row, 0, FileTextUtf8(a.dyr_id), kEditable);
  SetRegisterCell(animals_, row, 1, Number(a.weight), {true, 3});
  SetRegisterCell(animals_, row, 2, std::string(FormatDayNumber(a.test_day, herd_base).view()), {true, 6});
  SetRegisterCell(animals_, row, 3, Number(age), kTestReadOnly);
  // Marks the age cell when AgeOverLimit holds. For example, a limit of 67, a weight of 2 and an
  // age of 70 give 69 < 70, so the cell is marked.
  if (AgeOverLimit(model_.age_limit(), a.weight, age)) animals_.SetCellBackColour(row, 3, 0x0000FF);
  SetRegisterCell(animals_, row, 4, "", kTestReadOnly);
  animals_.RedrawRow(row);
}

void TestBatchDialog::OnAdd() {
  if (model_.is_open()) {
    NewAnimal();
  } else if (!batches_.m_bEditInProgress) {
    NewBatch();
  }
}

// The identity dialog is modal, so the reader is put on standby before it opens. A model error is
// shown in a box. An empty optional means the id already exists; the model has already said so, so
// nothing more is done here.
void TestBatchDialog::NewBatch() {
  reader_.Standby();
  BatchIdentityDialog identity(this);
  const bool chosen = identity.DoModal() == ui::IDOK;
  if (!chosen) return;
  Result<std::optional<int>> made = model_.NewBatch(identity.batch_id());
  if (!made.ok()) {
    MessageBox(QString::fromStdString(made.status().message()));
    return;
  }
  if (!made->has_value()) return;
  const int i = **made;
  batches_.SetRowCount(i + 2);
  FillBatchRow(i);
  batches_.SetFocusCell(i + 1, 0);
  // stored_row_ holds grid rows, which are the model index + 1.
  stored_row_ = i + 1;
  // The open is posted rather than called, so it runs from the message loop once this handler has
  // returned.
  PostMessage(kOpenBatchMessage);
}

void TestBatchDialog::OpenStoredBatch() {
  Result<bool> opened = model_.Open(stored_row_ - 1);
  // The model refuses to open a closed batch, and in that case the screen stays on the list.
  if (!opened.ok() || !*opened) return;
  bar_->AddButton({0, ids::kDeleteCommand, QString::fromStdString(RegisterText(1, 13))});
  AddReaderButton();
  reader_.AttachIfWanted();
  const int count = model_.open_batch().animal_count();
  animals_.SetRowCount(count + 1);
  for (int i = 0; i < count; ++i) FillAnimalRow(i);
  // A freshly opened batch has no pending appended row.
  appended_row_ = -1;
  batches_.setEnabled(false);
  animals_.show();
  if (count > 0) animals_.SetFocusCell(1, 0);
  animals_.setFocus();
}

// Only one appended row may exist at a time. For example, with 3 animals the grid has 4 rows, so
// appended_row_ becomes 4, the grid grows to 5 rows, and index 3 is filled blank. The 10 ms timer
// then posts F2 to start editing the id cell.
void TestBatchDialog::NewAnimal() {
  if (animals_.m_bEditInProgress || !model_.can_add_animal() || appended_row_ >= 0) return;
  appended_row_ = animals_.GetRowCount();
  animals_.SetRowCount(appended_row_ + 1);
  FillAnimalRow(appended_row_ - 1);
  animals_.SetFocusCell(appended_row_, 0);
  animals_.EnsureVisible(appended_row_, 0);
  SetTimer(kEditIdTimer, 10);
}

void TestBatchDialog::DeleteAnimal() {
  if (!model_.is_open() || animals_.m_bEditInProgress) return;
  const int row = animals_.GetFocusCell().row;
  if (row < 1) return;
  reader_.Standby();
  // The model asks for confirmation, so the reader is put on standby around the prompt.
  const bool deleted = model_.DeleteAnimal(row - 1);
  reader_.AttachIfLinked();
  if (!deleted) return;
  // Deleting the appended row clears appended_row_ so that another animal can be added.
  if (row == appended_row_) appended_row_ = -1;
  animals_.DeleteRow(row);
  animals_.InvalidateGrid();
}

void TestBatchDialog::CloseBatch() {
  // A write error is shown, but the screen still goes back to the batch list.
  if (Status s = model_.Close(); !s.ok()) MessageBox(QString::fromStdString(s.message()));
  reader_.Detach(true);
  // The list state's bar: the new-batch button only.
  NewCommandBar().AddButton({1, ids::kAddCommand, QString::fromStdString(RegisterText(1, 12))});
  animals_.hide();
  batches_.setEnabled(true);
  FillBatchRow(stored_row_ - 1);
  batches_.SetFocusCell(stored_row_, 4);
  batches_.setFocus();
}

// A null header or any other control id is passed on to Dialog.
ui::LRESULT TestBatchDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (header == nullptr || (id != ids::kGrid && id != ids::kSecondGrid)) return Dialog::OnNotify(id, header);
  const auto* notify = static_cast<const grid::GridNotify*>(header);
  grid::CGridCtrl& grid = id == ids::kGrid ? batches_ : animals_;
  switch (header->code) {
    case grid::GRIDN_ESCAPE:
      // Escape takes the OK path: it closes an open batch, or otherwise ends the dialog.
      OnOK();
      return 0;
    case grid::GRIDN_ACTIVATE:
      // Activation is acted on only for a data row of the batch grid while no batch is open.
      if (id == ids::kGrid && notify->iRow >= 1 && !model_.is_open()) {
        stored_row_ = notify->iRow;
        OpenStoredBatch();
      }
      return 0;
    case grid::GRIDN_ENDEDIT:
      if (!grid.m_bLastEditAccepted) {
        // When an edit of the appended animal row is cancelled, the row is removed later by a
        // timer rather than inside the grid's own notification.
        if (id == ids::kSecondGrid && notify->iRow == appended_row_) SetTimer(kRemoveRowTimer, 20);
        return 0;
      }
      // The handler's result goes back to the grid: 0 when the value is accepted, -1 when it is
      // refused.
      return id == ids::kGrid ? OnBatchEdit(notify->iRow, notify->iColumn)
                              : OnAnimalEdit(notify->iRow, notify->iColumn);
    default:
      return 0;
  }
}

ui::LRESULT TestBatchDialog::OnBatchEdit(int row, int col) {
  if (row < 1) return -1;
  const int i = row - 1;
  bool accepted = false;
  // Only the id (column 0) and the closed mark (column 4) are handled; an edit to any other column
  // is refused.
  if (col == 0) {
    Result<bool> set = model_.SetBatchId(i, RegisterCellText(batches_, row, 0));
    accepted = set.ok() && *set;
  } else if (col == 4) {
    accepted = model_.SetClosed(i, CheckOf(batches_, row, 4)).ok();
  }
  if (!accepted) return -1;
  FillBatchRow(i);
  return 0;
}

ui::LRESULT TestBatchDialog::OnAnimalEdit(int row, int col) {
  if (row < 1) return -1;
  const int i = row - 1;
  const std::string text = RegisterCellText(animals_, row, col);
  bool accepted = false;
  if (col == 0) {
    // An empty id on the appended row schedules the row's removal and counts as handled. An empty
    // id on an existing row is refused.
    if (text.empty()) {
      if (row == appended_row_) SetTimer(kRemoveRowTimer, 20);
      return row == appended_row_ ? 0 : -1;
    }
    reader_.Standby();
    // The id is converted to 20-character file text before it goes to the model.
    Result<bool> taken = model_.TypeAnimalId(i, FileTextFromUtf8(text, 20));
    reader_.AttachIfLinked();
    accepted = taken.ok() && *taken;
    // Once accepted, the appended row is a real animal of the model, so it is no longer pending.
    if (accepted && row == appended_row_) appended_row_ = -1;
  } else if (col == 1) {
    accepted = model_.SetWeight(i, text);
  } else if (col == 2) {
    accepted = model_.SetTestDay(i, text, files_.settings().HerdDayBase);
  }
  if (!accepted) return -1;
  FillAnimalRow(i);
  return 0;
}

void TestBatchDialog::OnTimer(unsigned id) {
  // Killing the timer first makes each timer fire only once.
  KillTimer(id);
  if (id == kEditIdTimer) {
    ui::PostMessage(animals_.hwnd(), ui::WM_KEYDOWN, ui::VK_F2);
  } else if (id == kRemoveRowTimer) {
    grid::CGridCtrl& grid = model_.is_open() ? animals_ : batches_;
    const int last = grid.GetRowCount() - 1;
    // Only the last row is removed, and only if it is still the appended row. Focus then moves to
    // column 1 of the last remaining data row.
    if (last >= 1 && last == appended_row_) {
      grid.DeleteRow(last);
      appended_row_ = -1;
      grid.InvalidateGrid();
    }
    if (grid.GetRowCount() > 1) grid.SetFocusCell(grid.GetRowCount() - 1, 1);
  }
}

void TestBatchDialog::OnTag() {
  const bool text = reader_.text_tags();
  const int32_t number = reader_.tag_number();
  const std::string tag_text = reader_.tag_text();
  int found = -1;
  (void)gilts_.ForEach([&](int index, const GiltRecord& g) {
    // With text tags the text transponder is compared. Otherwise the numeric transponder is
    // compared, and a read number of 0 never matches. Returning false from the lambda stops the
    // scan at the first gilt that matches.
    if (text ? g.text_transponder() == tag_text : (number != 0 && g.transponder() == number)) found = index;
    return found < 0;
  });
  if (found < 0) {
    reader_.ShowUnknownTag();
    return;
  }
  reader_.SetLight('e');
  // A read gilt is recorded as its typed id would be, on a new row.
  if (!model_.is_open() || !model_.can_add_animal() || animals_.m_bEditInProgress || appended_row_ >= 0) return;
  Result<GiltRecord> g = gilts_.Read(found);
  if (!g.ok()) return;
  // The tagged gilt is added straight into the model at index animal_count; no appended row is
  // used. Focus then goes to its weight cell.
  const int i = model_.open_batch().animal_count();
  Result<bool> taken = model_.TypeAnimalId(i, g->dyr_id());
  if (!taken.ok() || !*taken) return;
  animals_.SetRowCount(i + 2);
  FillAnimalRow(i);
  animals_.SetFocusCell(i + 1, 1);
  animals_.EnsureVisible(i + 1, 1);
}

ui::LRESULT TestBatchDialog::OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
  switch (message) {
    case kOpenBatchMessage:
      OpenStoredBatch();
      return 0;
    default:
      return BatchScreen::OnPrivateMessage(message, wParam, lParam);
  }
}

void TestBatchDialog::OnOK() {
  // With a batch open, OK closes that batch unless an animal cell is being edited. With no batch
  // open, it ends the dialog unless a batch cell is being edited.
  if (model_.is_open()) {
    if (!animals_.m_bEditInProgress) CloseBatch();
    return;
  }
  if (batches_.m_bEditInProgress) return;
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
