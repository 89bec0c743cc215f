/*
 * Keeps a QMenu on a given screen rectangle. FitToScreen, run after filling, picks each menu's
 * room and starts scrolling where needed, and Place moves the menu on every show. Scrolling hides
 * all but shown_ consecutive entries from first_, between two arrow actions, and the key and mouse
 * overrides move that window.
 */
#include "platform/ui/screen_menu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

#include "platform/ui/popup_placement.h"

namespace veltrano::ui {

ScreenMenu::ScreenMenu(const QRect& screen, QPoint anchor, const QRect& exclude, QWidget* parent)
    : QMenu(parent), screen_(screen), area_(screen), anchor_(anchor), exclude_(exclude) {}

ScreenMenu::ScreenMenu(const QRect& screen, ScreenMenu* parent_menu)
    : QMenu(parent_menu), screen_(screen), area_(screen), parent_menu_(parent_menu) {}

ScreenMenu* ScreenMenu::AddSubMenu(const QString& title) {
  auto* sub = new ScreenMenu(screen_, this);
  sub->setTitle(title);
  addMenu(sub);
  return sub;
}

void ScreenMenu::FitToScreen() {
  // Sub-menus are fitted first. If up_ is already set, scrolling has started, so a second call
  // does nothing.
  for (ScreenMenu* sub : findChildren<ScreenMenu*>(Qt::FindDirectChildrenOnly)) sub->FitToScreen();
  if (screen_.isEmpty() || up_ != nullptr) return;
  const int height = sizeHint().height();
  area_ = MenuArea(screen_, exclude_, height);
  if (height > area_.height()) StartScrolling(area_.height());
}

void ScreenMenu::StartScrolling(int height) {
  entries_ = actions();
  if (entries_.isEmpty()) return;
  // Taken now: a hidden entry reports itself disabled.
  for (const QAction* entry : entries_) choosable_.push_back(!entry->isSeparator() && entry->isEnabled());
  // As wide as the whole menu, so that it keeps its width as it scrolls.
  setFixedWidth(sizeHint().width());
  up_ = new QAction(style()->standardIcon(QStyle::SP_ArrowUp), QString(), this);
  down_ = new QAction(style()->standardIcon(QStyle::SP_ArrowDown), QString(), this);
  insertAction(entries_.front(), up_);
  addAction(down_);
  shown_ = static_cast<int>(entries_.size());
  ShowEntriesFrom(0);
  // Drops one entry at a time until the arrows and the shown entries fit, keeping at least one.
  while (shown_ > 1 && sizeHint().height() > height) {
    --shown_;
    ShowEntriesFrom(0);
  }
}

void ScreenMenu::ShowEntriesFrom(int first) {
  const int count = static_cast<int>(entries_.size());
  // With 20 entries and 8 shown, first is clamped to 0..12, so asking for 15 shows entries 12 to
  // 19 and disables the down arrow.
  first_ = std::clamp(first, 0, count - shown_);
  for (int i = 0; i < count; ++i) entries_[i]->setVisible(i >= first_ && i < first_ + shown_);
  up_->setEnabled(first_ > 0);
  down_->setEnabled(first_ + shown_ < count);
  // An open menu is placed again, since its height can change with the entries shown.
  if (isVisible()) Place();
}

void ScreenMenu::ScrollBy(int entries) { ShowEntriesFrom(first_ + entries); }

void ScreenMenu::MoveCurrent(int from, int step) {
  const int count = static_cast<int>(entries_.size());
  for (int k = 0; k < count; ++k) {
    // Wraps either way: from -1 stepping -1 over 20 entries gives 19. Entries recorded as
    // unchoosable in StartScrolling are skipped; when none is choosable, nothing changes.
    const int i = ((from + step * k) % count + count) % count;
    if (!choosable_[i]) continue;
    if (i < first_) ShowEntriesFrom(i);
    // A target below the window becomes its last shown entry: with 8 shown, entry 10 shows entries
    // 3 to 10.
    if (i >= first_ + shown_) ShowEntriesFrom(i - shown_ + 1);
    setActiveAction(entries_[i]);
    return;
  }
}

void ScreenMenu::keyPressEvent(QKeyEvent* event) {
  if (up_ == nullptr) return QMenu::keyPressEvent(event);
  QAction* current = activeAction();
  const int index = static_cast<int>(entries_.indexOf(current));
  switch (event->key()) {
    case Qt::Key_Down:
      // With an arrow or nothing current, Down starts at the first shown entry and Up at the last
      // shown one.
      MoveCurrent(index >= 0 ? index + 1 : first_, +1);
      return;
    case Qt::Key_Up:
      MoveCurrent(index >= 0 ? index - 1 : first_ + shown_ - 1, -1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (current == up_ || current == down_) {
        ScrollBy(current == up_ ? -shown_ : shown_);
        return;
      }
      break;
    default:
      break;
  }
  QMenu::keyPressEvent(event);
}

void ScreenMenu::mouseReleaseEvent(QMouseEvent* event) {
  QAction* tapped = up_ != nullptr ? actionAt(event->position().toPoint()) : nullptr;
  if (tapped != nullptr && (tapped == up_ || tapped == down_)) {
    // An arrow scrolls; the menu stays open.
    if (tapped->isEnabled()) ScrollBy(tapped == up_ ? -shown_ : shown_);
    return;
  }
  QMenu::mouseReleaseEvent(event);
}

void ScreenMenu::showEvent(QShowEvent* event) {
  QMenu::showEvent(event);
  Place();
}

void ScreenMenu::Place() {
  if (screen_.isEmpty()) return;
  if (parent_menu_ == nullptr) {
    // A top-level menu is placed in area_, so it stays clear of the excluded bar.
    move(PlaceMenu(area_, anchor_, size()));
    return;
  }
  const QRect entry = parent_menu_->actionGeometry(menuAction());
  const int entry_top = parent_menu_->mapToGlobal(entry.topLeft()).y();
  move(PlaceSubMenu(screen_, parent_menu_->geometry(), entry_top, size()));
}

}  // namespace veltrano::ui
