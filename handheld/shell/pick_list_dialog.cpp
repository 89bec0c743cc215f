/*
 * A modal list from which the user picks a code, a journal entry or a stored name out of the
 * DM6000 file. A Pick call records the mode and the caller's pointer before the dialog runs.
 * OnInitDialog fills lines_ for that mode and preselects the caller's current value. OnOK, or a
 * double-click, writes the chosen row back through the pointer and ends with IDOK. An empty choice
 * ends as Cancel and leaves the value alone.
 */
#include "handheld/shell/pick_list_dialog.h"

#include <QListWidget>
#include <algorithm>

#include "handheld/datastore/data_file_set.h"
#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/shell/generic_dialog_rules.h"

namespace veltrano::trugo {

namespace ids = generic_ids;

// Only a reference to `files` is kept, so the file set must outlive the dialog.
PickListDialog::PickListDialog(const DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kPickListTemplate), parent), files_(files) {}

// Each Pick call only sets the mode and its pointer; if several are made, the last one decides the
// mode.
void PickListDialog::PickCode(std::string* code) {
  mode_ = Mode::kCode;
  code_ = code;
}

void PickListDialog::PickJournal(int32_t* number) {
  mode_ = Mode::kJournal;
  number_ = number;
}

// The offset and count are checked later in ListStoredNames, not here.
void PickListDialog::PickStoredName(int offset, int16_t count, int16_t* index) {
  mode_ = Mode::kStoredName;
  offset_ = offset;
  count_ = count;
  index_ = index;
}

// For stored names the 1-based *index_ becomes a 0-based row (index 3 selects row 2). For the
// other modes the current code or number is turned into a prefix, and SelectedLine looks for it. A
// missing list text leaves lines_ empty, and the range check below then skips the selection.
bool PickListDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  int selected = -1;
  if (mode_ == Mode::kStoredName) {
    ListStoredNames();
    if (index_ != nullptr) selected = *index_ - 1;
  } else {
    const std::optional<std::string>& text = mode_ == Mode::kCode ? files_.code_list() : files_.journal_list();
    if (text.has_value()) lines_ = SplitListLines(*text, true);
    // A null pointer counts as an empty code or as journal number 0.
    const std::string prefix = mode_ == Mode::kCode ? CodePrefix(code_ != nullptr ? *code_ : std::string())
                                                    : JournalPrefix(number_ != nullptr ? *number_ : 0);
    selected = SelectedLine(lines_, prefix);
  }
  QListWidget* list = List(ids::kList);
  // lines_ keeps the 8-bit text; only the shown items are converted for display.
  for (const std::string& line : lines_) list->addItem(grid::ToDisplayText(line));
  if (selected >= 0 && selected < list->count()) {
    list->setCurrentRow(selected);
    list->scrollToItem(list->currentItem());
  }
  return true;
}

// Reads at most as many names as fit between the start and the pen records. For example, count_ 10
// with room for 3 names reads 3 names' worth of bytes.
void PickListDialog::ListStoredNames() {
  RandomAccessFile* file = files_.file(DataFileId::kDm6000);
  const int start = kStoredNamesStart + offset_;
  // A missing file, a count below 1, a negative offset or a start at or past the records leave
  // lines_ empty.
  if (file == nullptr || count_ < 1 || offset_ < 0 || start >= kDm6000RecordsStart) return;
  // The names end where the pen records begin; a short file gives the names
  // it holds.
  const int room = (kDm6000RecordsStart - start) / kStoredNameLength;
  std::string bytes(static_cast<size_t>(std::min<int>(count_, room)) * kStoredNameLength, '\0');
  const Result<size_t> read = file->ReadAt(static_cast<uint64_t>(start), bytes.data(), bytes.size());
  if (!read.ok()) return;
  // Shrinking to the bytes actually read makes a short file yield only the names it holds.
  bytes.resize(*read);
  lines_ = SplitStoredNames(bytes);
}

// -1 means no row is selected.
int PickListDialog::SelectedRow() const {
  const QListWidget* list = List(ids::kList);
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.front());
}

// A double-click on the list acts as OK.
bool PickListDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kList && code == ui::LBN_DBLCLK) {
    OnOK();
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

void PickListDialog::OnOK() {
  const int row = SelectedRow();
  // Nothing chosen: as Cancel, the caller's value stays.
  if (row < 0 || row >= static_cast<int>(lines_.size())) {
    EndDialog(ui::IDCANCEL);
    return;
  }
  const std::string& line = lines_[static_cast<size_t>(row)];
  switch (mode_) {
    case Mode::kStoredName:
      // The choice is written back 1-based, matching how PickStoredName reads it.
      if (index_ != nullptr) *index_ = static_cast<int16_t>(row + 1);
      break;
    case Mode::kCode:
      if (code_ != nullptr) *code_ = CodeOfLine(line);
      break;
    case Mode::kJournal:
      if (number_ != nullptr) *number_ = JournalNumberOfLine(line);
      break;
  }
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
