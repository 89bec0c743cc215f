/*
 * Rectangle arithmetic for pop-up menus: it chooses the band of the screen beside an excluded bar,
 * and shifts a menu's or sub-menu's top-left so the menu ends inside the screen, with the left and
 * top edges winning when it cannot fit.
 */
#include "platform/ui/popup_placement.h"

#include <algorithm>

namespace veltrano::ui {

namespace {

// `start` moved back so that [start, start + length) ends inside
// [low, high); never below `low`.
int PushInside(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

}  // namespace

QRect MenuArea(const QRect& screen, const QRect& exclude, int height) {
  const QRect bar = exclude & screen;
  if (bar.isEmpty()) return screen;
  // QRect::bottom() is the last row, so below starts one row under the bar: a bar at y 56, 24
  // tall, ends at 79, and below starts at 80.
  const QRect below(screen.left(), bar.bottom() + 1, screen.width(), screen.bottom() - bar.bottom());
  const QRect above(screen.left(), screen.top(), screen.width(), bar.top() - screen.top());
  if (height <= below.height()) return below;
  if (height <= above.height()) return above;
  // When neither side fits, the larger side is taken, with ties going below, where the menu
  // scrolls.
  return below.height() >= above.height() ? below : above;
}

QPoint PlaceMenu(const QRect& screen, QPoint anchor, QSize size) {
  const int right = screen.x() + screen.width();
  const int bottom = screen.y() + screen.height();
  return QPoint(PushInside(anchor.x(), size.width(), screen.x(), right),
                PushInside(anchor.y(), size.height(), screen.y(), bottom));
}

QPoint PlaceSubMenu(const QRect& screen, const QRect& parent, int entry_top, QSize size) {
  const int right = screen.x() + screen.width();
  const int bottom = screen.y() + screen.height();
  const int room_right = right - (parent.x() + parent.width());
  const int room_left = parent.x() - screen.x();
  int x = parent.x() + parent.width();
  if (size.width() > room_right && (size.width() <= room_left || room_left > room_right)) {
    x = parent.x() - size.width();
  }
  return QPoint(PushInside(x, size.width(), screen.x(), right),
                PushInside(entry_top, size.height(), screen.y(), bottom));
}

}  // namespace veltrano::ui
