// The pop-up menu the Qt host shows: a QMenu that stays on the handheld's
// screen (main_window.h, HandheldScreen). The menu opens at its anchor and
// is pushed back inside the screen; each sub-menu opens beside its entry on
// the side where it fits (popup_placement.h). Qt places a menu for the
// desktop's screen, so the place is set again when the menu shows.
#pragma once

#include <QMenu>
#include <QPoint>
#include <QRect>

namespace veltrano::ui {

class ScreenMenu : public QMenu {
 public:
  // A menu that opens at `anchor` inside `screen`; with an empty screen Qt
  // places it.
  ScreenMenu(const QRect& screen, QPoint anchor, QWidget* parent);

  // Appends an entry titled `title` that opens a sub-menu kept on the same
  // screen; the sub-menu is a child of this menu.
  ScreenMenu* AddSubMenu(const QString& title);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ScreenMenu(const QRect& screen, ScreenMenu* parent_menu);

  QRect screen_;
  QPoint anchor_;
  ScreenMenu* parent_menu_ = nullptr;  // set for a sub-menu
};

}  // namespace veltrano::ui
