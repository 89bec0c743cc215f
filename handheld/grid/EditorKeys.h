// Key rules the in-place editor and the drop-down list share.
#pragma once

#include <QEvent>
#include <QKeyEvent>

#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo::grid {

// An open editor wants every key (DLGC_WANTALLKEYS): Tab and Shift+Tab go
// to its own key handling instead of moving the dialog's focus, and no
// shortcut takes a key from it. True when `event` was such a key event and
// has been handled by `handleKey`.
template <class HandleKey>
bool TakeAllKeys(QEvent* event, HandleKey&& handleKey) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      handleKey(key);
      return true;
    }
  }
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  return false;
}

// Ctrl with a page or arrow key leaves an open editor.
inline bool IsCtrlLeaveKey(int vk, const QKeyEvent& event) {
  using namespace veltrano::ui;
  return event.modifiers().testFlag(Qt::ControlModifier) &&
         (vk == VK_PRIOR || vk == VK_NEXT || (vk >= VK_LEFT && vk <= VK_DOWN));
}

}  // namespace veltrano::trugo::grid
