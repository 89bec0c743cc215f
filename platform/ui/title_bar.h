// The handheld's title bar: the strip the device's shell draws at the top of
// its 240 x 320 screen, above the 240 x 268 client area. It shows the title
// of the screen on top (its caption, or the text the screen put in the
// navigation bar) and, on a screen whose own OK button is hidden or missing,
// an "ok" that stands for that button. Every Dialog carries one at the top
// of its window (dialog.h); screens never build one themselves.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;

namespace veltrano::ui {

// The text of the title bar's button, in every language.
inline constexpr const char* kTitleBarOkText = "ok";

class TitleBar : public QWidget {
 public:
  static constexpr int kHeight = 26;
  // Pixels between the bar's edges, the title and the button.
  static constexpr int kMargin = 4;

  // `on_ok` runs when the user presses "ok".
  TitleBar(QWidget* parent, std::function<void()> on_ok);

  void SetTitle(const QString& title);
  const QString& title() const { return title_; }

  void ShowOk(bool show);
  bool ok_shown() const;
  QPushButton& ok_button() const { return *ok_; }

  // Where the title is drawn: from the left margin to the button when it is
  // shown, else to the right margin.
  QRect TitleRoom() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceOk();

  QString title_;
  QPushButton* ok_;  // child, owned by Qt
};

}  // namespace veltrano::ui
