// Where pop-up menus open on the handheld's screen (main_window.h,
// HandheldScreen): a menu opens at its anchor and is pushed back inside
// the screen; a sub-menu opens beside its entry on the side where it fits.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace veltrano::ui {

// The part of `screen` a menu `height` pixels tall may take when it must
// leave `exclude` free (the bar whose button opened it; empty: nothing to
// leave free): below it when the menu fits there, else above it when it fits
// there, else the side with more room, where the menu scrolls.
QRect MenuArea(const QRect& screen, const QRect& exclude, int height);

// The top-left corner of a menu of `size` that opens at `anchor`: moved
// left and up just as far as the screen's right and bottom edges ask, never
// left of or above the screen.
QPoint PlaceMenu(const QRect& screen, QPoint anchor, QSize size);

// The top-left corner of a sub-menu of `size` opened from the entry whose
// top is `entry_top` in the menu `parent` (screen coordinates): right of
// the menu when it fits there, else left of it when it fits there, else on
// the side with more room, pushed inside the screen; its top at the entry's,
// moved up as the bottom edge asks.
QPoint PlaceSubMenu(const QRect& screen, const QRect& parent, int entry_top, QSize size);

}  // namespace veltrano::ui
