/*
 * The sow-entry option screen: OnInitDialog labels its one check box from TextTable 3 row 45 and
 * checks it when SetFarmOnSowEntry is 1. OnOK writes 1 or 0 through the settings file, reports a
 * failed write and closes with IDOK either way.
 */
#include "handheld/shell/sow_entry_option_dialog.h"

#include "handheld/datastore/data_file_set.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/settings_write_report.h"

namespace veltrano::trugo {

SowEntryOptionDialog::SowEntryOptionDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kSowEntryOptionTemplate), parent), files_(files) {}

bool SowEntryOptionDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDlgItemText(kOptionCheck, QString::fromStdString(TableTextUtf8(3, 45)));
  CheckDlgButton(kOptionCheck, files_.settings().SetFarmOnSowEntry == 1 ? 1 : 0);
  return true;
}

void SowEntryOptionDialog::OnOK() {
  // Any nonzero check state is stored as 1.
  const uint8_t value = IsDlgButtonChecked(kOptionCheck) != 0 ? 1 : 0;
  ReportSettingsWrite(*this, files_.settings_file().WriteSetFarmOnSowEntry(value));
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
