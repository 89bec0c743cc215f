/*
 * Runs the input box over caller-owned buffers. Prepare stores the labels and buffer pointers and
 * copies the buffers into display text. OnInitDialog shows the second field and the option only
 * when their labels were given, and OnOK writes the fields back as at most 8 bytes each. A hold on
 * the first field arrives as kHoldActivateCode through OnNotify and opens a pick list of codes or
 * journal entries, whose choice replaces that field. Focusing the first field raises the soft
 * input panel.
 */
#include "handheld/shell/input_box_dialog.h"

#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/shell/generic_dialog_rules.h"
#include "handheld/shell/pick_list_dialog.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/soft_input_panel.h"

namespace veltrano::trugo {

namespace ids = generic_ids;

namespace {

// A field's text as the caller's 10-byte buffers take it.
constexpr size_t kFieldBytes = 8;

// Converts back from display text before cutting, so the limit counts 8-bit bytes, not characters;
// e.g. a 10-character entry keeps its first 8 bytes.
std::string FieldBytes(const QString& text) { return grid::FromDisplayText(text).substr(0, kFieldBytes); }

}  // namespace

InputBoxDialog::InputBoxDialog(const DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kInputBoxTemplate), parent), files_(files) {
  BindControl(ids::kFirstEdit, first_edit_);
}

void InputBoxDialog::Prepare(const char* label1, std::string* buffer1, const char* label2, std::string* buffer2,
                             int16_t pick_mode, const char* check_label, uint8_t* check_result) {
  label1_ = label1;
  buffer1_ = buffer1;
  label2_ = label2;
  buffer2_ = buffer2;
  pick_mode_ = pick_mode;
  check_label_ = check_label;
  check_result_ = check_result;
  // The fields start as the caller left its buffers.
  first_ = buffer1 != nullptr ? grid::ToDisplayText(*buffer1) : QString();
  second_ = buffer2 != nullptr ? grid::ToDisplayText(*buffer2) : QString();
  // Any non-zero byte counts as ticked, so the check box starts as exactly 0 or 1.
  check_ = check_result != nullptr && *check_result != 0 ? 1 : 0;
}

bool InputBoxDialog::OnInitDialog() {
  if (label1_ != nullptr) SetDlgItemText(ids::kFirstLabel, grid::ToDisplayText(label1_));
  if (label2_ != nullptr) {
    SetDlgItemText(ids::kSecondLabel, grid::ToDisplayText(label2_));
    ShowControl(ids::kSecondLabel, true);
    ShowControl(ids::kSecondEdit, true);
  }
  if (check_label_ != nullptr) {
    SetDlgItemText(ids::kCheck, grid::ToDisplayText(check_label_));
    ShowControl(ids::kCheck, true);
  }
  return Dialog::OnInitDialog();
}

void InputBoxDialog::DoDataExchange(ui::DataExchange& dx) {
  ui::DDX_Text(dx, ids::kFirstEdit, first_);
  ui::DDX_Text(dx, ids::kSecondEdit, second_);
  ui::DDX_Check(dx, ids::kCheck, check_);
}

bool InputBoxDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kFirstEdit && code == ui::EN_SETFOCUS) {
    ui::SoftInputPanel::Raise();
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

ui::LRESULT InputBoxDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (id == ids::kFirstEdit && header != nullptr && header->code == kHoldActivateCode) PickForFirstField();
  return 0;
}

void InputBoxDialog::PickForFirstField() {
  if (pick_mode_ < kInputPickCode) return;
  // Reads the field first, so the list starts from what the user has typed rather than from what
  // Prepare set.
  UpdateData(true);
  const std::string typed = FieldBytes(first_);
  PickListDialog pick(files_, this);
  std::string code = typed;
  // The typed text is also turned into a journal number, so whichever list opens starts from it.
  int32_t number = JournalNumberOfLine(typed);
  if (pick_mode_ == kInputPickCode) {
    pick.PickCode(&code);
  } else {
    pick.PickJournal(&number);
  }
  // Cancelling the pick list leaves the field as typed.
  if (pick.DoModal() != ui::IDOK) return;
  first_ = pick_mode_ == kInputPickCode ? grid::ToDisplayText(code) : QString::number(number);
  UpdateData(false);
}

void InputBoxDialog::OnOK() {
  if (!UpdateData(true)) return;
  if (buffer1_ != nullptr) *buffer1_ = FieldBytes(first_);
  // A buffer whose label was null stays untouched, since its field was never shown.
  if (buffer2_ != nullptr && label2_ != nullptr) *buffer2_ = FieldBytes(second_);
  if (check_result_ != nullptr && check_label_ != nullptr) *check_result_ = check_ == 1 ? 1 : 0;
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
