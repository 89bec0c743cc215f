/*
 * Collects the five batch-id parts, starting from BatchIdDefaults for the current year.
 * OnInitDialog labels each part from text table 6 and puts the focus on the farm field, with its
 * text selected. DoDataExchange moves each part between its edit and parts_ and checks it against
 * its range in kBatchIdParts. OnOK composes batch_id_ only after that exchange succeeds.
 */
#include "handheld/registers/batches/batch_identity_dialog.h"

#include <QDate>
#include <QLineEdit>

#include "handheld/registers/batches/batch_identity.h"
#include "handheld/registers/common/register_prompts.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/register_ids.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

BatchIdentityDialog::BatchIdentityDialog(QWidget* parent)
    : Dialog(DialogTemplateById(kBatchIdentityTemplate), parent),
      parts_(BatchIdDefaults(QDate::currentDate().year())) {}

bool BatchIdentityDialog::OnInitDialog() {
  for (const BatchIdPart& part : kBatchIdParts) {
    SetDlgItemText(part.label, QString::fromStdString(RegisterText(6, part.label_row)));
  }
  Dialog::OnInitDialog();
  ui::SoftInputPanel::Raise();
  GotoDlgCtrl(register_ids::kFarm);
  if (QLineEdit* farm = Edit(register_ids::kFarm)) farm->selectAll();
  return false;
}

void BatchIdentityDialog::DoDataExchange(ui::DataExchange& dx) {
  for (size_t i = 0; i < kBatchIdParts.size(); ++i) {
    ui::DDX_Text(dx, kBatchIdParts[i].edit, parts_[i]);
    ui::DDV_MinMaxInt(dx, parts_[i], kBatchIdParts[i].min, kBatchIdParts[i].max);
  }
}

void BatchIdentityDialog::OnOK() {
  // A failed exchange or an out-of-range part keeps the dialog open and leaves batch_id_
  // unchanged.
  if (!UpdateData(true)) return;
  batch_id_ = ComposeBatchId(parts_[0], parts_[1], parts_[2], parts_[3], parts_[4]);
  ui::SoftInputPanel::Lower();
  EndDialog(ui::IDOK);
}

bool BatchIdentityDialog::PreTranslateMessage(const ui::Message& msg) {
  // Enter, and every second F2 hot key, move on to the next field.
  const bool enter = msg.message == ui::WM_KEYDOWN && msg.wParam == ui::VK_RETURN && GetFocusId() != 1;
  bool f2 = false;
  if (msg.message == ui::WM_HOTKEY && msg.wParam == ui::VK_F2) {
    // The flag flips on each F2 hot key, so f2 is true only on the 2nd, 4th and later even
    // presses. The first press sets f2_second_ and leaves f2 false.
    f2_second_ = !f2_second_;
    f2 = !f2_second_;
  }
  // Handled keys are consumed here. Enter while control 1 has the focus is not handled here and
  // reaches the base handler.
  if (enter || f2) {
    NextDlgCtrl();
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

}  // namespace veltrano::trugo
