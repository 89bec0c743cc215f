// The program's main window: the handheld shows one screen at a time, so
// every dialog opens on it, at the top-left of its client area, and never
// above or beside it.
#pragma once

#include <QRect>

class QWidget;

namespace veltrano::ui {

// Makes `window` the main window (null: none). The program sets its main
// screen while that runs; the layer forgets a main window that is destroyed.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();

// The main window's client area in screen coordinates; empty when there is
// no main window.
QRect MainClientArea();

// A window's client area in screen coordinates: a dialog's area under its
// title bar, any other widget's whole area.
QRect ClientAreaOnScreen(const QWidget& window);

// The handheld's screen as the program draws it, in screen coordinates:
// the title bar over the 240 x 268 client area of the main window, or,
// before there is one, of `owner`'s window (the device's bottom menu bar is
// not drawn). Pop-up menus and file dialogs stay inside it. Empty when
// neither window exists.
QRect HandheldScreen(const QWidget* owner);

// Where a dialog's client area of `size` opens: at the top-left of
// `area`, or, with `centred`, in its middle, never left of or above it.
QRect PlaceInClientArea(const QRect& area, const QSize& size, bool centred);

}  // namespace veltrano::ui
