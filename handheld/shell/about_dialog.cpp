#include "handheld/shell/about_dialog.h"

#include <QGuiApplication>
#include <QScreen>

#include "handheld/resources/dialogs/dialog_templates.h"

namespace veltrano::trugo {

AboutDialog::AboutDialog(QWidget* parent) : Dialog(DialogTemplateById(kAboutTemplate), parent) {}

bool AboutDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // Centred over the screen that opened it (or the primary screen).
  const QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  QRect area = over != nullptr ? over->geometry() : QRect();
  if (area.isEmpty() && QGuiApplication::primaryScreen() != nullptr) {
    area = QGuiApplication::primaryScreen()->availableGeometry();
  }
  if (!area.isEmpty()) move(area.center() - rect().center());
  return true;
}

}  // namespace veltrano::trugo
