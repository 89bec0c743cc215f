/*
 * Gives each Window a process-unique id, registered in a mutex-guarded map, so that messages can
 * be addressed to a window by id from any thread. Posting finds the id's entry and, under the same
 * lock, queues a custom Qt event on the window's Relay QObject; Relay::event then unwraps it and
 * calls WindowProc on the relay's thread. The relay also owns the window's timers: it maps the
 * caller's timer ids to Qt timer ids and turns each tick into WM_TIMER. The destructor removes the
 * entry before it destroys the relay, so later posts find nothing and events already queued go
 * with the relay. PostKeyMessage is separate: it turns key messages into Qt key events for plain
 * widgets.
 */
#include "platform/ui/window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>
#include <QWidget>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/ui/key_events.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::ui {

namespace {

// The function-local static registers the event type once, on first use; PostedMessageEvent and
// Relay::event then compare against that same number.
QEvent::Type PostedMessageType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// Carries one message's three values through the Qt event queue; after postEvent, Qt owns the
// event and deletes it once it has been delivered.
class PostedMessageEvent : public QEvent {
 public:
  PostedMessageEvent(std::uint32_t message, WPARAM wParam, LPARAM lParam)
      : QEvent(PostedMessageType()), message_(message), wparam_(wParam), lparam_(lParam) {}
  std::uint32_t message_;
  WPARAM wparam_;
  LPARAM lparam_;
};

// Registry value: FromId and FromWidget return `window`, and PostMessage queues its events on
// `relay`.
struct Entry {
  Window* window;
  QObject* relay;
};

// The registry of live windows. Posting looks a window up and posts under the
// same lock under which a dying window removes itself, so a post never
// reaches a relay that is being deleted.
std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}
std::unordered_map<WindowId, Entry>& Registry() {
  static std::unordered_map<WindowId, Entry> registry;
  return registry;
}
// Starts at 1 because 0 is kNoWindow; the atomic increment gives windows built on different
// threads distinct ids.
std::atomic<WindowId> g_next_id{1};

}  // namespace

class Window::Relay : public QObject {
 public:
  explicit Relay(Window* window) : window_(window) {}

  // Any running timer with this id is killed first, so setting it again restarts it with the new
  // period instead of leaving two Qt timers. When startTimer returns 0 (failure), nothing is
  // recorded and HasTimer reports false.
  void SetTimer(unsigned id, unsigned ms) {
    KillTimer(id);
    int qt_id = startTimer(static_cast<int>(ms), Qt::PreciseTimer);
    if (qt_id != 0) timers_[id] = qt_id;
  }
  // An id that is not running is ignored.
  void KillTimer(unsigned id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    killTimer(it->second);
    timers_.erase(it);
  }
  bool HasTimer(unsigned id) const { return timers_.count(id) != 0; }

 protected:
  // Posted messages are handled here and marked as consumed; every other event goes to
  // QObject::event, which is how Qt's timer events reach timerEvent.
  bool event(QEvent* event) override {
    if (event->type() == PostedMessageType()) {
      auto* posted = static_cast<PostedMessageEvent*>(event);
      window_->WindowProc(posted->message_, posted->wparam_, posted->lparam_);
      return true;
    }
    return QObject::event(event);
  }
  // Searches the map linearly for the Qt timer id. A tick whose timer is no longer in the map
  // matches nothing and is dropped.
  void timerEvent(QTimerEvent* event) override {
    for (const auto& [id, qt_id] : timers_) {
      if (qt_id == event->timerId()) {
        // The id is copied and the loop returns right after the call, because the handler may
        // KillTimer this id, which erases the entry and invalidates the loop's iterator.
        unsigned our_id = id;  // the handler may kill (erase) it
        window_->WindowProc(WM_TIMER, our_id, 0);
        return;
      }
    }
  }

 private:
  Window* window_;
  std::map<unsigned, int> timers_;
};

// The relay is created before the entry is registered, so any post that finds the entry also finds
// a live relay.
Window::Window(QWidget* self) : self_(self), id_(g_next_id++), relay_(std::make_unique<Relay>(this)) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry()[id_] = Entry{this, relay_.get()};
}

// The entry is erased first and the lock released before the relay goes. After that, PostMessage
// cannot find this relay, so no postEvent can target it while it is being deleted.
Window::~Window() {
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(id_);
  }
  relay_.reset();  // drops its pending posted messages and timers
}

LRESULT Window::WindowProc(std::uint32_t, WPARAM, LPARAM) { return 0; }

bool Window::PostMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  return ui::PostMessage(id_, message, wParam, lParam);
}

// Synchronous: no queue is involved, and the answer is whatever WindowProc returns.
LRESULT Window::SendMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(message, wParam, lParam);
}

// relay_ is stored as a QObject but is always the Relay made in the constructor, so the
// static_cast holds.
void Window::SetTimer(unsigned id, unsigned ms) { static_cast<Relay*>(relay_.get())->SetTimer(id, ms); }
void Window::KillTimer(unsigned id) { static_cast<Relay*>(relay_.get())->KillTimer(id); }
bool Window::HasTimer(unsigned id) const { return static_cast<Relay*>(relay_.get())->HasTimer(id); }

// Scans every live window under the lock and compares widget pointers, so the cost grows with the
// number of windows.
Window* Window::FromWidget(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (const auto& [id, entry] : Registry()) {
    if (entry.window->self_ == widget) return entry.window;
  }
  return nullptr;
}

Window* Window::FromId(WindowId id) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Registry().find(id);
  return it == Registry().end() ? nullptr : it->second.window;
}

// The lookup and the postEvent happen under the same lock the destructor takes to erase the entry.
// Any id without an entry returns false and allocates nothing.
bool PostMessage(WindowId window, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Registry().find(window);
  if (it == Registry().end()) return false;
  QCoreApplication::postEvent(it->second.relay, new PostedMessageEvent(message, wParam, lParam));
  return true;
}

LRESULT SendMessage(WindowId window, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  // FromId releases the lock before WindowProc runs, so a handler can post or look up windows
  // without deadlocking on the registry mutex.
  Window* target = Window::FromId(window);
  return target == nullptr ? 0 : target->WindowProc(message, wParam, lParam);
}

bool IsWindow(WindowId window) {
  // kNoWindow is answered without taking the lock. Any other answer may be out of date by the time
  // the caller acts on it.
  if (window == kNoWindow) return false;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  return Registry().count(window) != 0;
}

// Always posts with no modifiers. Qt owns the posted event and discards it if `target` is deleted
// before delivery. Messages other than WM_CHAR, WM_KEYDOWN and WM_KEYUP are ignored.
void PostKeyMessage(QWidget* target, std::uint32_t message, WPARAM code) {
  if (target == nullptr) return;
  int key = Qt::Key_unknown;
  QString text;
  QEvent::Type type = QEvent::KeyPress;
  if (message == WM_CHAR) {
    // For WM_CHAR, `code` is one UTF-16 unit, and the event's text is that character.
    QChar ch(static_cast<char16_t>(code));
    text = QString(ch);
    switch (code) {
      case 8: key = Qt::Key_Backspace; break;
      case 9: key = Qt::Key_Tab; break;
      case 13: key = Qt::Key_Return; break;
      case 27: key = Qt::Key_Escape; break;
      // Qt's letter keys use the upper-case code, so 'a' (97) gives key 65 (Qt::Key_A) with text
      // "a"; characters 8, 9, 13 and 27 get their named keys instead.
      default: key = ch.toUpper().unicode(); break;
    }
  } else {
    if (message == WM_KEYUP) type = QEvent::KeyRelease;
    else if (message != WM_KEYDOWN) return;
    // Key messages carry a virtual key and no text, and the key comes from the virtual-key table.
    key = QtKeyFromVirtualKey(static_cast<int>(code));
  }
  QCoreApplication::postEvent(target,
                              new internal::SyntheticKeyEvent(message, type, key, Qt::NoModifier, text));
}

}  // namespace veltrano::ui
