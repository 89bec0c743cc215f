// Key events the layer builds itself (posted keys) carry which window message
// they stand for, so that the key router and the controls do not turn a
// posted WM_CHAR into a key-down as well. Internal to the layer.
#pragma once

#include <QKeyEvent>
#include <cstdint>

namespace veltrano::ui::internal {

class SyntheticKeyEvent : public QKeyEvent {
 public:
  SyntheticKeyEvent(std::uint32_t message, Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text)
      : QKeyEvent(type, key, modifiers, text), message_(message) {}
  std::uint32_t message() const { return message_; }

 private:
  std::uint32_t message_;
};

// The window message a key event stands for when it is synthetic; 0 for
// events from the keyboard.
std::uint32_t SyntheticMessageOf(const QKeyEvent* event);

// True while Dialog::DispatchDirect sends a key past the dialog's own
// handling: the dialog then neither pre-translates it nor treats Enter and
// Escape as OK and Cancel.
bool DirectDispatchActive();
void SetDirectDispatchActive(bool active);

// Installs the application-wide key router once (UI thread).
void EnsureKeyRouter();

}  // namespace veltrano::ui::internal
