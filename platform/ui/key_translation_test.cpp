// Keys a screen dispatches directly to a control: they arrive there as the
// key-down and the character it types, as the platform's message pump
// translated them, so that a control acting on Enter or Escape as characters
// sees them.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/control.h"
#include "platform/ui/test_application.h"
#include "platform/ui/test_dialogs.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::ui {
namespace {

// Records the keys and characters it gets, as the grid's handlers would.
class KeyRecordingControl : public Control {
 public:
  std::vector<std::pair<std::uint32_t, int>> seen;  // WM_KEYDOWN or WM_CHAR, code

 protected:
  void OnKeyDown(int vk) override { seen.emplace_back(WM_KEYDOWN, vk); }
  void OnChar(int ch) override { seen.emplace_back(WM_CHAR, ch); }
};

// A screen that hands Enter, Escape, Backspace and Tab straight to the
// focused control, as the list screens do.
class DirectKeysDialog : public testing::RecordingDialog {
 public:
  DirectKeysDialog() {
    BindControl(1002, grid);
    grid.setFocusPolicy(Qt::StrongFocus);
  }
  KeyRecordingControl grid;

 protected:
  bool PreTranslateMessage(const Message& msg) override {
    RecordingDialog::PreTranslateMessage(msg);
    const int vk = static_cast<int>(msg.wParam);
    if (msg.message == WM_KEYDOWN && (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB)) {
      DispatchDirect(msg);
      return true;
    }
    return false;
  }
};

class KeyTranslationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  static void Show(Dialog& dialog, QWidget& focus) {
    dialog.Create();
    QApplication::setActiveWindow(&dialog);
    focus.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }
};

TEST_F(KeyTranslationTest, DirectlyDispatchedKeysReachAControlAsKeyDownAndCharacter) {
  struct Case {
    Qt::Key key;
    int vk;
    int ch;
  };
  const Case cases[] = {{Qt::Key_Return, VK_RETURN, 13}, {Qt::Key_Escape, VK_ESCAPE, 27},
                        {Qt::Key_Backspace, VK_BACK, 8}, {Qt::Key_Tab, VK_TAB, 9}};
  for (const Case& c : cases) {
    DirectKeysDialog dialog;
    Show(dialog, dialog.grid);
    QTest::keyClick(&dialog.grid, c.key);
    QCoreApplication::sendPostedEvents();
    const std::vector<std::pair<std::uint32_t, int>> expected = {{WM_KEYDOWN, c.vk}, {WM_CHAR, c.ch}};
    EXPECT_EQ(dialog.grid.seen, expected) << c.vk;
    // The character came through the screen's pre-translation like a typed one.
    ASSERT_GE(dialog.pretranslated.size(), 2u) << c.vk;
    EXPECT_EQ(dialog.pretranslated.back().message, WM_CHAR) << c.vk;
    EXPECT_EQ(dialog.pretranslated.back().wParam, static_cast<WPARAM>(c.ch)) << c.vk;
    EXPECT_FALSE(dialog.ended()) << c.vk;  // neither OK nor Cancel
  }
}

TEST_F(KeyTranslationTest, AStandardFieldGetsKeyAndCharacterInOneEvent) {
  DirectKeysDialog dialog;
  QLineEdit& field = *dialog.Edit(1005);
  Show(dialog, field);
  QTest::keyClicks(&field, "123");
  QTest::keyClick(&field, Qt::Key_Backspace);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(field.text(), "12");  // one character gone, not two
  QTest::keyClick(&field, Qt::Key_Return);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(dialog.ended());
}

TEST_F(KeyTranslationTest, KeyDownsTranslateToTheCharactersTheyType) {
  EXPECT_EQ(CharCodeOfVirtualKey(VK_RETURN), 13);
  EXPECT_EQ(CharCodeOfVirtualKey(VK_ESCAPE), 27);
  EXPECT_EQ(CharCodeOfVirtualKey(VK_BACK), 8);
  EXPECT_EQ(CharCodeOfVirtualKey(VK_TAB), 9);
  EXPECT_EQ(CharCodeOfVirtualKey('7'), '7');
  EXPECT_EQ(CharCodeOfVirtualKey('A'), 'a');
  EXPECT_EQ(CharCodeOfVirtualKey(VK_DOWN), -1);
  EXPECT_EQ(CharCodeOfVirtualKey(VK_F2), -1);
}

}  // namespace
}  // namespace veltrano::ui
