// The message side of a window: every dialog and every custom control of our
// own is a Window with a process-unique id. Messages go to a window by id, so
// a worker thread can post to a screen that may already be closed: the post
// then simply finds no window and is dropped.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/window_messages.h"

class QObject;
class QWidget;

namespace veltrano::ui {

// A window's id; 0 is no window. Ids are never reused within a process.
using WindowId = std::uint32_t;
inline constexpr WindowId kNoWindow = 0;

// One message as the message pump hands it over, for PreTranslateMessage.
// `target` is the widget the message is for (the focus widget for keys);
// `hwnd` is its window id when the widget is a Window of ours, else 0.
struct Message {
  QWidget* target = nullptr;
  WindowId hwnd = kNoWindow;
  std::uint32_t message = WM_NULL;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class Window {
 public:
  // REQUIRES: `self` is the widget this object is part of and outlives it
  // (the Window base is destroyed before the widget's QObject part).
  explicit Window(QWidget* self);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowId hwnd() const { return id_; }
  QWidget* widget() const { return self_; }

  // The window's message procedure: every sent and posted message arrives
  // here. Overrides handle what they know and call the base for the rest;
  // the base answers 0.
  virtual LRESULT WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam);

  // Posts a message to this window's queue (see ui::PostMessage).
  bool PostMessage(std::uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Calls WindowProc now. UI thread only.
  LRESULT SendMessage(std::uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Timer `id` sends WM_TIMER (wParam = id) every `ms` milliseconds until it
  // is killed; setting a running id again restarts it with the new period.
  // A one-shot timer is one that its handler kills. UI thread only.
  void SetTimer(unsigned id, unsigned ms);
  void KillTimer(unsigned id);
  bool HasTimer(unsigned id) const;

  // The Window a widget is, or null (UI thread).
  static Window* FromWidget(const QWidget* widget);
  // The live Window with that id, or null (UI thread).
  static Window* FromId(WindowId id);

 private:
  class Relay;
  QWidget* self_;
  WindowId id_;
  std::unique_ptr<QObject> relay_;  // receives the posted messages on the UI thread
};

// Posts a message to a window; safe from any thread. The message is delivered
// to the window's WindowProc on the UI thread by the Qt event loop, in posting
// order. Returns false (and posts nothing) when no such window exists; a
// window destroyed before delivery drops its pending messages.
bool PostMessage(WindowId window, std::uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);

// Calls the window's WindowProc synchronously and returns its answer; 0 when
// the window does not exist. UI thread only.
LRESULT SendMessage(WindowId window, std::uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);

// Whether a window with that id exists now; safe from any thread.
bool IsWindow(WindowId window);

// Key messages for widgets that are not Windows of ours (a line edit, a
// combo): turns WM_KEYDOWN/WM_KEYUP with a virtual key, or WM_CHAR with a
// character, into a Qt key event posted to the widget. Used for the hardware
// buttons that type characters into the focused field. UI thread only;
// nothing happens when the widget is gone by delivery.
void PostKeyMessage(QWidget* target, std::uint32_t message, WPARAM code);

}  // namespace veltrano::ui
