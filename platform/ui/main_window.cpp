/*
 * Keeps a process-wide pointer to the main window and derives screen rectangles from it: client
 * areas in global coordinates, the handheld's screen built on the main window's client area or an
 * owner's window, and where a dialog's client area lands in an area.
 */
#include "platform/ui/main_window.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/title_bar.h"

namespace veltrano::ui {

namespace {

// A function-local QPointer, so it is built on first use and reads null once the window is
// destroyed.
QPointer<QWidget>& CurrentMainWindow() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

void SetMainWindow(QWidget* window) { CurrentMainWindow() = window; }

QWidget* MainWindow() { return CurrentMainWindow().data(); }

QRect MainClientArea() {
  const QWidget* main = MainWindow();
  if (main == nullptr) return QRect();
  return ClientAreaOnScreen(*main);
}

QRect ClientAreaOnScreen(const QWidget& window) {
  const auto* dialog = dynamic_cast<const Dialog*>(&window);
  const QWidget& client = dialog != nullptr ? *dialog->client_area() : window;
  return QRect(client.mapToGlobal(QPoint(0, 0)), client.size());
}

QRect HandheldScreen(const QWidget* owner) {
  QRect client = MainClientArea();
  // Before a main window is set, the owner's top-level window supplies the client area.
  if (client.isEmpty() && owner != nullptr) client = ClientAreaOnScreen(*owner->window());
  if (client.isEmpty()) return QRect();
  return QRect(client.left(), client.top() - TitleBar::kHeight, kScreenClientWidth,
               TitleBar::kHeight + kScreenClientHeight);
}

QRect PlaceInClientArea(const QRect& area, const QSize& size, bool centred) {
  QPoint top_left = area.topLeft();
  if (centred) {
    top_left += QPoint(std::max(0, (area.width() - size.width()) / 2), std::max(0, (area.height() - size.height()) / 2));
  }
  return QRect(top_left, size);
}

}  // namespace veltrano::ui
