/*
 * Translates between Qt keys and the handheld's virtual-key codes, using one table plus the
 * contiguous digit, letter and F-key ranges. It also derives the character a key types, both from
 * a Qt event and from a virtual-key code. Live Ctrl and Shift state is read from the application,
 * and the F1 and F2 hot-key rules are kept here.
 */
#include "platform/ui/virtual_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace veltrano::ui {

namespace {

struct KeyPair {
  int qt;
  int vk;
};

// Two Qt keys map to VK_TAB (Tab, Backtab) and two to VK_RETURN (Return, Enter); the reverse
// lookup skips Backtab and Enter so each code has one Qt key.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},     {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},
};

}  // namespace

int VirtualKeyFromQt(const QKeyEvent& event) {
  const int key = event.key();
  for (const KeyPair& pair : kKeys) {
    if (pair.qt == key) return pair.vk;
  }
  // Qt's digit and letter keys are contiguous, as are the codes: Key_7 gives 0x37, and a letter
  // gives its capital code whatever the modifiers.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x30 + (key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
  // Key_F8 gives 0x70 + 7 = 0x77.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F15) return VK_F1 + (key - Qt::Key_F1);
  // Keys such as '#' or '.' have no code here, even though CharCodeFromQt gives them a character.
  return 0;
}

int CharCodeFromQt(const QKeyEvent& event) {
  // These come first, so Backtab, which carries no text, still types 9.
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    default: break;
  }
  const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
  // Ctrl with a letter gives its control character: Ctrl+A 1, Ctrl+Z 26.
  if (ctrl && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) return 1 + (event.key() - Qt::Key_A);
  // Any other Ctrl combination types nothing, whatever text the event carries.
  if (ctrl) return -1;
  const QString text = event.text();
  if (text.isEmpty()) return -1;
  const char16_t ch = text.at(0).unicode();
  // Control characters and DEL type nothing; Delete's text "\x7f" gives -1.
  if (ch < 0x20 || ch == 0x7F) return -1;
  return ch;
}

int CharCodeOfVirtualKey(int vk) {
  switch (vk) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE: return vk;
    default: break;
  }
  if (vk >= '0' && vk <= '9') return vk;
  // Depends on Shift at the moment of the call: 'A' (0x41) gives 'a' (0x61) unless Shift is held.
  if (vk >= 'A' && vk <= 'Z') return ShiftHeld() ? vk : vk - 'A' + 'a';
  return -1;
}

int QtKeyFromVirtualKey(int vk) {
  for (const KeyPair& pair : kKeys) {
    // Backtab and Enter are skipped, so VK_TAB gives Key_Tab and VK_RETURN gives Key_Return.
    if (pair.vk == vk && pair.qt != Qt::Key_Backtab && pair.qt != Qt::Key_Enter) return pair.qt;
  }
  if (vk >= 0x30 && vk <= 0x39) return Qt::Key_0 + (vk - 0x30);
  if (vk >= 0x41 && vk <= 0x5A) return Qt::Key_A + (vk - 0x41);
  if (vk >= VK_F1 && vk <= VK_F15) return Qt::Key_F1 + (vk - VK_F1);
  return Qt::Key_unknown;
}

bool ControlHeld() { return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier); }
bool ShiftHeld() { return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); }

bool IsHotKey(int vk) { return vk == VK_F1 || vk == VK_F2; }
bool HotKeyOnRelease(int vk) { return vk == VK_F2; }

}  // namespace veltrano::ui
