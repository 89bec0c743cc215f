// The pop-up menu the Qt host shows: a QMenu that stays on the handheld's
// screen (main_window.h, HandheldScreen). The menu opens at its anchor and
// is pushed back inside the screen, leaving free the bar it was opened from;
// each sub-menu opens beside its entry on the side where it fits
// (popup_placement.h). Qt places a menu for the desktop's screen, so the
// place is set again when the menu shows.
//
// A menu taller than its room scrolls: it shows as many consecutive entries
// as fit, between an up and a down arrow. A tap on an arrow moves the
// entries by a page; the arrow keys move through all of them, the shown
// part following the current entry.
#pragma once

#include <QList>
#include <QMenu>
#include <QPoint>
#include <QRect>

namespace veltrano::ui {

class ScreenMenu : public QMenu {
 public:
  // A menu that opens at `anchor` inside `screen`, never over `exclude`
  // (empty: nothing to leave free); with an empty screen Qt places it.
  ScreenMenu(const QRect& screen, QPoint anchor, const QRect& exclude, QWidget* parent);

  // Appends an entry titled `title` that opens a sub-menu kept on the same
  // screen; the sub-menu is a child of this menu.
  ScreenMenu* AddSubMenu(const QString& title);

  // Once the entries are in, before the menu shows: chooses the menu's room
  // and makes this menu and its sub-menus scroll where they are taller than
  // their room.
  void FitToScreen();

  // The arrows of a scrolling menu (null while it does not scroll).
  QAction* scroll_up() const { return up_; }
  QAction* scroll_down() const { return down_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ScreenMenu(const QRect& screen, ScreenMenu* parent_menu);

  void Place();
  void StartScrolling(int height);
  // Shows the entries from `first` on, as many as fit.
  void ShowEntriesFrom(int first);
  void ScrollBy(int entries);
  // Makes the next entry that can be chosen, from `from` on in `step`
  // direction (wrapping round), the current one, and shows it.
  void MoveCurrent(int from, int step);

  QRect screen_;
  QRect area_;  // the room the menu may take
  QPoint anchor_;
  QRect exclude_;
  ScreenMenu* parent_menu_ = nullptr;  // set for a sub-menu
  // Scrolling: every entry and whether it can be chosen, the first shown,
  // how many show.
  QList<QAction*> entries_;
  QList<bool> choosable_;
  QAction* up_ = nullptr;
  QAction* down_ = nullptr;
  int first_ = 0;
  int shown_ = 0;
};

}  // namespace veltrano::ui
