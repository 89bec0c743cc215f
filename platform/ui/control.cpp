/*
 * Links Qt widgets to the window-message model. Messages that reach WindowProc go to the virtual
 * On* hooks. Qt key events go to the same hooks; a synthetic-message tag on the event tells
 * whether it stands for a posted WM_KEYDOWN or WM_CHAR. Notifications go up to Owner(), which is
 * set explicitly or found by walking up the parents. The hold recognizer sends WM_NOTIFY to the
 * control itself, and WindowProc turns it into OnHoldGesture with the saved point.
 */
#include "platform/ui/control.h"

#include <QKeyEvent>

#include "platform/ui/dialog.h"
#include "platform/ui/key_events.h"
#include "platform/ui/tap_hold.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::ui {

Control::Control(QWidget* parent) : QWidget(parent), Window(this) {}

Control::~Control() = default;

Dialog* Control::ParentDialog() const {
  // The search starts at the parent, so the nearest Dialog ancestor is found.
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* dialog = dynamic_cast<Dialog*>(w)) return dialog;
  }
  return nullptr;
}

// Owner is worked out again on every call when none is set, so it follows the current parent
// chain.
WindowId Control::Owner() const { return owner_ != kNoWindow ? owner_ : EnclosingWindow(this); }

LRESULT Control::SendNotify(NotifyHeader& header) {
  return SendNotifyFrom(this, id_, Owner(), header);
}

LRESULT Control::SendNotify(std::int32_t code) {
  NotifyHeader header;
  header.code = code;
  return SendNotify(header);
}

bool Control::PostCommand(std::uint16_t code) {
  return ui::PostMessage(Owner(), WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id_), code),
                         static_cast<LPARAM>(hwnd()));
}

void Control::EnableHoldGesture(bool enable) {
  if (enable && hold_ == nullptr) {
    // The point is saved before sending because WM_NOTIFY carries only the header. The header
    // lives on the stack, which works because SendMessage delivers it before returning.
    hold_ = new TapHoldRecognizer(this, [this](QPoint point) {
      hold_point_ = point;
      NotifyHeader header;
      header.hwndFrom = this;
      header.idFrom = static_cast<std::uintptr_t>(id_);
      header.code = NM_TAPANDHOLD;
      SendMessage(WM_NOTIFY, static_cast<WPARAM>(id_), reinterpret_cast<LPARAM>(&header));
    });
  } else if (!enable && hold_ != nullptr) {
    // The recognizer is a Qt child of the control; deleting it also takes it out of the control's
    // children.
    delete hold_;
    hold_ = nullptr;
  }
}

bool Control::HoldRecognized() const { return hold_ != nullptr && hold_->recognized(); }

LRESULT Control::WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      OnKeyDown(static_cast<int>(wParam));
      return 0;
    case WM_KEYUP:
      OnKeyUp(static_cast<int>(wParam));
      return 0;
    case WM_CHAR:
      OnChar(static_cast<int>(wParam));
      return 0;
    case WM_TIMER:
      OnTimer(static_cast<unsigned>(wParam));
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NotifyHeader*>(lParam);
      // Only the hold notification this control sent to itself is taken here; any other WM_NOTIFY
      // goes to OnMessage.
      if (header != nullptr && header->code == NM_TAPANDHOLD && header->hwndFrom == this) {
        OnHoldGesture(hold_point_);
        return 0;
      }
      return OnMessage(message, wParam, lParam);
    }
    default:
      return OnMessage(message, wParam, lParam);
  }
}

void Control::OnKeyDown(int) {}
void Control::OnKeyUp(int) {}
void Control::OnChar(int) {}
void Control::OnTimer(unsigned) {}
void Control::OnHoldGesture(QPoint) {}
LRESULT Control::OnMessage(std::uint32_t, WPARAM, LPARAM) { return 0; }
std::uint32_t Control::OnGetDlgCode() { return 0; }

bool Control::event(QEvent* event) {
  // Tab goes to the control itself only when it asks for it; otherwise the
  // dialog moves the focus as usual. A Tab character posted to the control
  // (a translated key-down) is always its own.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool posted_char = internal::SyntheticMessageOf(key) == WM_CHAR;
    // Ctrl+Tab is never kept by a control that asks for Tab; it is left to the dialog.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        (posted_char || ((OnGetDlgCode() & DLGC_WANTTAB) != 0 && !key->modifiers().testFlag(Qt::ControlModifier)))) {
      // Handling the key here and returning true keeps QWidget::event from using Tab to move the
      // focus.
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(event);
}

void Control::keyPressEvent(QKeyEvent* event) {
  const std::uint32_t synthetic = internal::SyntheticMessageOf(event);
  const int vk = VirtualKeyFromQt(*event);
  const bool dialog_key = vk == VK_RETURN || vk == VK_ESCAPE;
  // Only a real Enter or Escape is ignored, so that the dialog gets it; posted ones, keys under
  // direct dispatch, and controls asking for all keys keep them.
  if (dialog_key && synthetic == 0 && !internal::DirectDispatchActive() &&
      (OnGetDlgCode() & DLGC_WANTALLKEYS) == 0) {
    event->ignore();  // the dialog's OK or Cancel
    return;
  }
  // A posted WM_CHAR gives only OnChar, a posted WM_KEYDOWN only OnKeyDown, and a real key press
  // gives both, OnKeyDown first. A vk of 0 or a negative ch means there is nothing to report.
  if (synthetic != WM_CHAR && vk != 0) OnKeyDown(vk);
  if (synthetic != WM_KEYDOWN) {
    const int ch = CharCodeFromQt(*event);
    if (ch >= 0) OnChar(ch);
  }
  event->accept();
}

void Control::keyReleaseEvent(QKeyEvent* event) {
  const int vk = VirtualKeyFromQt(*event);
  // Auto-repeat releases are dropped, so OnKeyUp comes once per real release, while repeated
  // presses still reach OnKeyDown.
  if (vk != 0 && !event->isAutoRepeat()) OnKeyUp(vk);
  event->accept();
}

WindowId EnclosingWindow(const QWidget* widget) {
  if (widget == nullptr) return kNoWindow;
  for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (Window* window = Window::FromWidget(w)) return window->hwnd();
  }
  return kNoWindow;
}

LRESULT SendNotifyFrom(QWidget* from, int id, WindowId owner, NotifyHeader& header) {
  // The header is filled in before the owner check, so callers see the sender fields even when 0
  // is returned.
  header.hwndFrom = from;
  header.idFrom = static_cast<std::uintptr_t>(id);
  if (!IsWindow(owner)) return 0;
  return ui::SendMessage(owner, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
}

}  // namespace veltrano::ui
