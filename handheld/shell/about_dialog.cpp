/*
 * Builds the about box from its dialog template and centres it when it opens.
 */
#include "handheld/shell/about_dialog.h"

#include "handheld/resources/dialogs/dialog_templates.h"

namespace veltrano::trugo {

AboutDialog::AboutDialog(QWidget* parent) : Dialog(DialogTemplateById(kAboutTemplate), parent) {}

bool AboutDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  CenterWindow();
  return true;
}

}  // namespace veltrano::trugo
