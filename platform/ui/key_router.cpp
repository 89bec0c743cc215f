// The message pump's pre-translation: every key event that reaches a widget
// of a Dialog is first offered to that dialog's PreTranslateMessage as the
// window messages it stands for (WM_HOTKEY, WM_KEYDOWN, WM_CHAR).
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ui/dialog.h"
#include "platform/ui/key_events.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::ui::internal {

namespace {

// Set through SetDirectDispatchActive; while true, the filter lets every key event pass untouched.
bool g_direct_dispatch = false;

class KeyRouter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    if (g_direct_dispatch || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Only the first delivery: propagation to the parents comes by here too.
    QWidget* focus = QApplication::focusWidget();
    // With no focus widget, the event goes to the window itself, so that delivery counts as the
    // first one.
    if (widget != focus && !(focus == nullptr && widget->isWindow())) return false;
    auto* dialog = dynamic_cast<Dialog*>(widget->window());
    if (dialog == nullptr) return false;

    auto* key_event = static_cast<QKeyEvent*>(event);
    const std::uint32_t synthetic = SyntheticMessageOf(key_event);
    const int vk = VirtualKeyFromQt(*key_event);
    Window* window = Window::FromWidget(widget);
    Message msg;
    msg.target = widget;
    msg.hwnd = window == nullptr ? kNoWindow : window->hwnd();

    if (event->type() == QEvent::KeyRelease) {
      // A hot key bound to release fires only on a real, non-repeated release. Every other release
      // skips pre-translation.
      if (synthetic == 0 && !key_event->isAutoRepeat() && IsHotKey(vk) && HotKeyOnRelease(vk)) {
        msg.message = WM_HOTKEY;
        msg.wParam = static_cast<WPARAM>(vk);
        msg.lParam = static_cast<LPARAM>(vk) << 16;
        return dialog->RoutePreTranslate(msg);
      }
      return false;
    }

    // Each stage stops the event once the dialog handles it; otherwise the same key is offered as
    // WM_KEYDOWN, then as WM_CHAR, in that order.
    if (synthetic == 0 && !key_event->isAutoRepeat() && IsHotKey(vk)) {
      msg.message = WM_HOTKEY;
      msg.wParam = static_cast<WPARAM>(vk);
      msg.lParam = static_cast<LPARAM>(vk) << 16;
      if (dialog->RoutePreTranslate(msg)) return true;
    }
    // A posted WM_CHAR skips the key-down stage and a posted WM_KEYDOWN skips the character stage,
    // so one posted message is never offered as two.
    if (synthetic != WM_CHAR && vk != 0) {
      msg.message = WM_KEYDOWN;
      msg.wParam = static_cast<WPARAM>(vk);
      // Repeat count 1 goes in the low bits; bit 30 marks an auto-repeat.
      msg.lParam = 1 | (key_event->isAutoRepeat() ? (1 << 30) : 0);
      if (dialog->RoutePreTranslate(msg)) return true;
    }
    if (synthetic != WM_KEYDOWN) {
      // A negative code means the key types no character, so no WM_CHAR is offered.
      const int ch = CharCodeFromQt(*key_event);
      if (ch >= 0) {
        msg.message = WM_CHAR;
        msg.wParam = static_cast<WPARAM>(ch);
        msg.lParam = 1;
        if (dialog->RoutePreTranslate(msg)) return true;
      }
    }
    return false;
  }
};

}  // namespace

std::uint32_t SyntheticMessageOf(const QKeyEvent* event) {
  auto* synthetic = dynamic_cast<const SyntheticKeyEvent*>(event);
  return synthetic == nullptr ? 0 : synthetic->message();
}

bool DirectDispatchActive() { return g_direct_dispatch; }
void SetDirectDispatchActive(bool active) { g_direct_dispatch = active; }

void EnsureKeyRouter() {
  // Owned by the application object, so a later application gets its own.
  static QPointer<QObject> router;
  // Installs nothing without an application object, or while the router installed earlier still
  // exists.
  if (!router.isNull() || QCoreApplication::instance() == nullptr) return;
  router = new KeyRouter();
  router->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(router);
}

}  // namespace veltrano::ui::internal
