/*
 * Builds and runs the import's window. The constructor gives it a fixed 137 by 103 size, centres
 * it on the primary screen and builds the file slot table from the setup's record manager, error
 * box and log. The first show event posts FormShow through a zero-delay timer. FormShow runs the
 * registration import once with the setup's lock, keeps the outcome and closes the window unless
 * the database failed. The setup's error box is used when given, else the window's own QMessageBox
 * box.
 */
#include "farrowimport/main_form.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace veltrano::brovik {

void QtErrorBox::Show(const std::string& caption, const std::string& text) {
  QMessageBox::critical(parent_, QString::fromStdString(caption), QString::fromStdString(text));
}

// slots_ reads setup_ and qt_error_box_ while being built, which works only because both are
// declared before slots_ in the class and so are already initialised; reordering those fields
// would hand it a moved-from setup.
TMainForm::TMainForm(MainFormSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      setup_(std::move(setup)),
      qt_error_box_(this),
      slots_(*setup_.record_manager, setup_.error_box != nullptr ? *setup_.error_box : qt_error_box_, *setup_.log) {
  setWindowTitle("Ottla Importer");
  setFont(QFont("MS Sans Serif"));
  setFixedSize(137, 103);
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // shown_ keeps a later show event, such as a restore after minimising, from starting a second
  // import.
  if (shown_) return;
  shown_ = true;
  // After the window is on the screen, as the show event of a form runs.
  QTimer::singleShot(0, this, &TMainForm::FormShow);
}

void TMainForm::FormShow() {
  ErrorBox& error_box = setup_.error_box != nullptr ? *setup_.error_box : qt_error_box_;
  RegistrationImport import(slots_, *setup_.log, error_box);
  // The lock is moved out of setup_, so setup_.lock must hold a value here; FormShow runs at most
  // once, so it is never moved twice.
  outcome_ = import.Run(std::move(*setup_.lock), setup_.registration_directory, setup_.herdwise_ini);
  if (*outcome_ != RegistrationImport::Outcome::kDatabaseFailed) close();
}

}  // namespace veltrano::brovik
