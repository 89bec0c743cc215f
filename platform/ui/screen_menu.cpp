#include "platform/ui/screen_menu.h"

#include "platform/ui/popup_placement.h"

namespace veltrano::ui {

ScreenMenu::ScreenMenu(const QRect& screen, QPoint anchor, QWidget* parent)
    : QMenu(parent), screen_(screen), anchor_(anchor) {}

ScreenMenu::ScreenMenu(const QRect& screen, ScreenMenu* parent_menu)
    : QMenu(parent_menu), screen_(screen), parent_menu_(parent_menu) {}

ScreenMenu* ScreenMenu::AddSubMenu(const QString& title) {
  auto* sub = new ScreenMenu(screen_, this);
  sub->setTitle(title);
  addMenu(sub);
  return sub;
}

void ScreenMenu::showEvent(QShowEvent* event) {
  QMenu::showEvent(event);
  if (screen_.isEmpty()) return;
  if (parent_menu_ == nullptr) {
    move(PlaceMenu(screen_, anchor_, size()));
    return;
  }
  const QRect entry = parent_menu_->actionGeometry(menuAction());
  const int entry_top = parent_menu_->mapToGlobal(entry.topLeft()).y();
  move(PlaceSubMenu(screen_, parent_menu_->geometry(), entry_top, size()));
}

}  // namespace veltrano::ui
