// Virtual-key codes of the handheld's keyboard, and the translation of Qt key
// events into them. Screens and controls compare keys by these codes; the
// hardware buttons of the device arrive as F1-F15.
#pragma once

#include <cstdint>

class QKeyEvent;

namespace veltrano::ui {

inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;  // Alt
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;  // Page Up
inline constexpr int VK_NEXT = 0x22;   // Page Down
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
// Not a key of the keyboard: the grid's automatic scrolling sends it to move
// up without the top-row notification.
inline constexpr int VK_PRIVATE_UP = 0x2B;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
// '0'-'9' are 0x30-0x39 and 'A'-'Z' are 0x41-0x5A, as their characters.
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F2 = 0x71;
inline constexpr int VK_F3 = 0x72;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F5 = 0x74;
inline constexpr int VK_F6 = 0x75;
inline constexpr int VK_F7 = 0x76;
inline constexpr int VK_F8 = 0x77;
inline constexpr int VK_F9 = 0x78;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F11 = 0x7A;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_F13 = 0x7C;
inline constexpr int VK_F14 = 0x7D;
inline constexpr int VK_F15 = 0x7E;

// The virtual-key code of a key event, or 0 for a key the handheld does not
// know (plain modifier presses give VK_SHIFT, VK_CONTROL, VK_MENU).
int VirtualKeyFromQt(const QKeyEvent& event);

// The character a key event types, as WM_CHAR carries it: Enter 13, Escape
// 27, Tab 9, Backspace 8, otherwise the first character of the event's text
// (its Unicode value). -1 when the key types nothing (arrows, F-keys, Ctrl
// combinations other than the control characters above).
int CharCodeFromQt(const QKeyEvent& event);

// The character a key-down of `vk` types when the message pump translates
// it: Backspace 8, Tab 9, Enter 13, Escape 27, Space, the digits, and the
// letters (capitals while Shift is held). -1 for keys that type nothing.
int CharCodeOfVirtualKey(int vk);

// The Qt key for a virtual-key code, for events the layer builds itself
// (posted keys). Qt::Key_unknown for codes without one.
int QtKeyFromVirtualKey(int vk);

// Live state of Ctrl and Shift, as the last input event left them.
bool ControlHeld();
bool ShiftHeld();

// Hot keys: the device registers two hardware buttons as hot keys, which
// reach the screens as WM_HOTKEY with the key's code as identifier before
// (and besides) their key-down. F1 arrives once per press; F2 arrives twice,
// on press and on release, so screens act on every second one.
bool IsHotKey(int vk);
bool HotKeyOnRelease(int vk);

}  // namespace veltrano::ui
