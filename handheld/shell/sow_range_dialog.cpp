/*
 * Builds the sow-range dialog from its template, labels its two edits and its check box from the
 * text tables, and raises the soft input panel. Data exchange moves the three public members to
 * and from the controls, and each number is range-checked before OK is taken.
 */
#include "handheld/shell/sow_range_dialog.h"

#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/generic_dialog_rules.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/soft_input_panel.h"

namespace veltrano::trugo {

namespace ids = generic_ids;

namespace {

QString Text(int table, int row) { return QString::fromStdString(TableTextUtf8(table, row)); }

}  // namespace

SowRangeDialog::SowRangeDialog(QWidget* parent) : Dialog(DialogTemplateById(kSowRangeTemplate), parent) {}

bool SowRangeDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDlgItemText(ids::kFirstLabel, Text(6, 42));
  SetDlgItemText(ids::kSecondLabel, Text(6, 31));
  SetDlgItemText(ids::kCheck, Text(1, 12));
  ui::SoftInputPanel::Raise();
  return true;
}

// Each DDV check follows the DDX of its own field, so the range test runs on the value just read
// from that edit.
void SowRangeDialog::DoDataExchange(ui::DataExchange& dx) {
  ui::DDX_Text(dx, ids::kFirstEdit, sowNumber);
  ui::DDV_MinMaxInt(dx, sowNumber, kSowRangeNumberMin, kSowRangeNumberMax);
  ui::DDX_Text(dx, ids::kSecondEdit, count);
  ui::DDV_MinMaxInt(dx, count, kSowRangeCountMin, kSowRangeCountMax);
  ui::DDX_Check(dx, ids::kCheck, edit);
}

}  // namespace veltrano::trugo
