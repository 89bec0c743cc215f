// The base of the controls of our own (the grid, the icon cells): a QWidget
// that is also a Window, knows its dialog id, and tells its owner what
// happened the way standard controls do: WM_NOTIFY sent synchronously, and
// WM_COMMAND posted.
#pragma once

#include <QPoint>
#include <QWidget>

#include "platform/ui/notify.h"
#include "platform/ui/window.h"

namespace veltrano::ui {

class Dialog;
class TapHoldRecognizer;

class Control : public QWidget, public Window {
 public:
  explicit Control(QWidget* parent = nullptr);
  ~Control() override;

  int GetDlgCtrlID() const { return id_; }
  void SetDlgCtrlID(int id) { id_ = id; }

  // The dialog this control sits in, or null.
  Dialog* ParentDialog() const;

  // The window that receives this control's notifications: the owner set
  // here, else the nearest enclosing Window (its dialog).
  void SetOwner(WindowId owner) { owner_ = owner; }
  WindowId Owner() const;

  // Fills hwndFrom and idFrom and sends WM_NOTIFY (wParam = id) to the owner;
  // returns its answer, or 0 when there is no owner or it is gone.
  LRESULT SendNotify(NotifyHeader& header);
  LRESULT SendNotify(std::int32_t code);
  // Posts WM_COMMAND (id in the low word, `code` in the high word, lParam =
  // this control's window id) to the owner. False when there is none.
  bool PostCommand(std::uint16_t code = 0);

  // Recognises tap-and-hold on this control: a press held still delivers
  // WM_NOTIFY NM_TAPANDHOLD to this control itself (OnHoldGesture), once per
  // press. Off by default.
  void EnableHoldGesture(bool enable);
  // True when the current (or last) press was recognised as a hold.
  bool HoldRecognized() const;
  // The recognizer while the gesture is enabled (tests shorten its time).
  TapHoldRecognizer* hold_recognizer() const { return hold_; }

  LRESULT WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Key messages, from the keyboard (focus) or posted to this window.
  // `vk` is a virtual-key code, `ch` the typed character.
  virtual void OnKeyDown(int vk);
  virtual void OnKeyUp(int vk);
  virtual void OnChar(int ch);
  virtual void OnTimer(unsigned id);
  // The reflected tap-and-hold gesture at `point` (client coordinates).
  virtual void OnHoldGesture(QPoint point);
  // Any other message; base answers 0.
  virtual LRESULT OnMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam);
  // Which keys the control wants from the dialog (DLGC_* bits): without
  // DLGC_WANTTAB, Tab moves the focus to the next control; without
  // DLGC_WANTALLKEYS, Enter and Escape go to the dialog (OK and Cancel)
  // unless the screen dispatches them directly. Base: 0.
  virtual std::uint32_t OnGetDlgCode();

  bool event(QEvent* event) override;

  // Qt key events become OnKeyDown/OnChar/OnKeyUp.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  int id_ = -1;
  WindowId owner_ = kNoWindow;
  TapHoldRecognizer* hold_ = nullptr;  // child object, owned by Qt
  QPoint hold_point_;
};

// The id a dialog gave one of its controls (any widget kind), or -1.
int ControlIdOf(const QWidget* widget);

// Nearest enclosing Window of a widget (excluding the widget itself), or 0.
WindowId EnclosingWindow(const QWidget* widget);

// For standard widgets that notify like controls (an edit that reports
// tap-and-hold): fills the header with `from` and `id` and sends WM_NOTIFY to
// `owner`; 0 when the owner does not exist.
LRESULT SendNotifyFrom(QWidget* from, int id, WindowId owner, NotifyHeader& header);

}  // namespace veltrano::ui
