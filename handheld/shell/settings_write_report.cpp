/*
 * Turns a failed settings write into a warning box on the given dialog; a success shows nothing.
 */
#include "handheld/shell/settings_write_report.h"

namespace veltrano::trugo {

void ReportSettingsWrite(ui::Dialog& dialog, const Status& status) {
  if (status.ok()) return;
  dialog.MessageBox(QString::fromStdString(status.message()), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

}  // namespace veltrano::trugo
