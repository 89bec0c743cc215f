/*
 * Checks the key translation against fixed expectations. A table of key presses, each with its Qt
 * key, modifiers and text, is compared against the virtual-key code and character expected. A
 * second test checks that each listed code survives the trip to a Qt key and back. A third pins
 * down which keys are hot keys and which one also fires on release.
 */
#include "platform/ui/virtual_keys.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace veltrano::ui {
namespace {

// One key press (key, modifiers, text) with the virtual-key code and character it must give; -1
// means it types nothing.
struct KeyCase {
  int qt_key;
  Qt::KeyboardModifiers modifiers;
  const char* text;
  int vk;
  int ch;
};

TEST(VirtualKeysTest, TranslatesQtKeysToVirtualKeysAndCharacters) {
  // Edge cases included: Backtab types 9 with empty text, Ctrl+A gives 1, '#' and '.' have no code
  // but do type, and Delete's DEL text gives -1.
  const KeyCase cases[] = {
      {Qt::Key_Return, Qt::NoModifier, "\r", VK_RETURN, 13},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", VK_RETURN, 13},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", VK_ESCAPE, 27},
      {Qt::Key_Tab, Qt::NoModifier, "\t", VK_TAB, 9},
      {Qt::Key_Backtab, Qt::ShiftModifier, "", VK_TAB, 9},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", VK_BACK, 8},
      {Qt::Key_Space, Qt::NoModifier, " ", VK_SPACE, ' '},
      {Qt::Key_PageUp, Qt::NoModifier, "", VK_PRIOR, -1},
      {Qt::Key_PageDown, Qt::NoModifier, "", VK_NEXT, -1},
      {Qt::Key_Home, Qt::NoModifier, "", VK_HOME, -1},
      {Qt::Key_End, Qt::NoModifier, "", VK_END, -1},
      {Qt::Key_Left, Qt::NoModifier, "", VK_LEFT, -1},
      {Qt::Key_Up, Qt::NoModifier, "", VK_UP, -1},
      {Qt::Key_Right, Qt::NoModifier, "", VK_RIGHT, -1},
      {Qt::Key_Down, Qt::NoModifier, "", VK_DOWN, -1},
      {Qt::Key_Delete, Qt::NoModifier, "\x7f", VK_DELETE, -1},
      {Qt::Key_F1, Qt::NoModifier, "", 0x70, -1},
      {Qt::Key_F8, Qt::NoModifier, "", 0x77, -1},
      {Qt::Key_F12, Qt::NoModifier, "", 0x7B, -1},
      {Qt::Key_F15, Qt::NoModifier, "", 0x7E, -1},
      {Qt::Key_0, Qt::NoModifier, "0", 0x30, '0'},
      {Qt::Key_9, Qt::NoModifier, "9", 0x39, '9'},
      {Qt::Key_A, Qt::NoModifier, "a", 0x41, 'a'},
      {Qt::Key_A, Qt::ControlModifier, "\x01", 0x41, 1},
      {Qt::Key_NumberSign, Qt::ShiftModifier, "#", 0, '#'},
      {Qt::Key_Period, Qt::NoModifier, ".", 0, '.'},
      {Qt::Key_Shift, Qt::ShiftModifier, "", VK_SHIFT, -1},
  };
  for (const KeyCase& c : cases) {
    QKeyEvent event(QEvent::KeyPress, c.qt_key, c.modifiers, QString::fromLatin1(c.text));
    EXPECT_EQ(VirtualKeyFromQt(event), c.vk) << "key " << c.qt_key;
    EXPECT_EQ(CharCodeFromQt(event), c.ch) << "key " << c.qt_key;
  }
}

TEST(VirtualKeysTest, VirtualKeysMapBackToQtKeys) {
  // Every table code listed here plus the range ends (0x30, 0x5A, F1, F15); Tab and Return
  // round-trip because the reverse lookup avoids Backtab and Enter.
  for (int vk : {VK_RETURN, VK_ESCAPE, VK_TAB, VK_BACK, VK_SPACE, VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_LEFT,
                 VK_UP, VK_RIGHT, VK_DOWN, VK_DELETE, VK_F1, VK_F15, 0x30, 0x5A}) {
    QKeyEvent event(QEvent::KeyPress, QtKeyFromVirtualKey(vk), Qt::NoModifier);
    EXPECT_EQ(VirtualKeyFromQt(event), vk) << vk;
  }
  // 0x2B is neither in the table nor in a range.
  EXPECT_EQ(QtKeyFromVirtualKey(VK_PRIVATE_UP), Qt::Key_unknown);
}

TEST(VirtualKeysTest, OnlyF1AndF2AreHotKeys) {
  EXPECT_TRUE(IsHotKey(VK_F1));
  EXPECT_TRUE(IsHotKey(VK_F2));
  EXPECT_FALSE(IsHotKey(VK_F8));
  // F1 arrives only on press; F2 also arrives on release.
  EXPECT_FALSE(HotKeyOnRelease(VK_F1));
  EXPECT_TRUE(HotKeyOnRelease(VK_F2));
}

}  // namespace
}  // namespace veltrano::ui
