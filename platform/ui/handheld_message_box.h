// The message box the Qt host shows: a box that keeps to the handheld's
// screen (main_window.h, HandheldScreen). It is at most as wide as the
// screen, wraps its text at word breaks and is centred on the screen.
// Qt's own message box sizes itself for the desktop's screen instead.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace veltrano::ui {

class HandheldMessageBox : public QDialog {
 public:
  // `type`: the MB_ button and icon bits (window_messages.h).
  HandheldMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type);

  // Shows the box modally until the user answers: IDOK, IDCANCEL, IDYES or
  // IDNO as the buttons of its type allow; closing it answers IDOK for a
  // box with OK alone, else IDCANCEL.
  int Run();

  QLabel& text_label() const { return *text_; }

 private:
  // Sizes the box for its text (`beside_text`: the pixels its row takes
  // besides the text) and centres it on the handheld's screen.
  void FitToScreen(int beside_text);

  unsigned type_;
  QLabel* text_;  // a child, owned by Qt
};

}  // namespace veltrano::ui
