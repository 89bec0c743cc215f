/*
 * Tests the host layer through the free shortcuts, whose answers come from the ScriptedUiHost each
 * test builds. Queued message-box and menu answers come back in order, and every question is
 * recorded. A command-bar button's menu goes through the host with a menu-character callback. A
 * tap on a command-bar button delivers its command to the dialog. The soft input panel logs raise
 * and lower requests.
 */
#include "platform/ui/ui_host.h"

#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/command_bar.h"
#include "platform/ui/image_list.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/test_application.h"
#include "platform/ui/test_dialogs.h"

namespace veltrano::ui {
namespace {

class UiHostTest : public ::testing::Test {
 protected:
  // One QApplication for the whole suite, so the widgets built below have one to live in.
  static void SetUpTestSuite() { TestApplication(); }
};

TEST_F(UiHostTest, ScriptedHostAnswersMessageBoxesInOrder) {
  ScriptedUiHost host;
  host.AnswerMessageBox(IDCANCEL);
  host.AnswerMessageBox(IDOK);
  EXPECT_EQ(MessageBox(nullptr, "Ingen forbindelse til: DM5020", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "Unable to create the read thread!", MB_OK, "Error"), IDOK);
  ASSERT_EQ(host.questions().size(), 2u);
  // No caption was given, so ProgramCaption's "Trugo" appears; this assumes no earlier test set
  // another program caption.
  EXPECT_EQ(host.questions()[0].caption, "Trugo");
  EXPECT_EQ(host.questions()[0].type, MB_OKCANCEL);
  EXPECT_EQ(host.questions()[1].caption, "Error");
  EXPECT_EQ(host.unexpected(), 0);
  // An unscripted question gets the first button and is counted.
  EXPECT_EQ(MessageBox(nullptr, "?", MB_OKCANCEL), IDOK);
  EXPECT_EQ(host.unexpected(), 1);
}

TEST_F(UiHostTest, ScriptedHostChoosesFromAPopupMenu) {
  ScriptedUiHost host;
  Menu backup;
  backup.AppendItem(2, "File");
  backup.AppendItem(3, "VeltSync");
  Menu menu;
  menu.AppendItem(1, "Choose language");
  menu.AppendSubMenu("Backup", backup);
  menu.AppendItem(7, "About...");
  host.AnswerMenu(3);
  // An answer of 0 is "nothing chosen", which TrackPopupMenu returns as it stands.
  host.AnswerMenu(0);
  PopupRequest request;
  request.menu = &menu;
  request.position = QPoint(2, 54);
  EXPECT_EQ(TrackPopupMenu(request), 3);
  EXPECT_EQ(TrackPopupMenu(request), 0);
  ASSERT_EQ(host.questions().size(), 2u);
  // The sub-menu "Backup" has no id of its own, so the ids skip it while the texts list it where
  // it appears, before its items.
  EXPECT_EQ(host.questions()[0].menu_ids, (std::vector<int>{1, 2, 3, 7}));
  EXPECT_EQ(host.questions()[0].menu_texts,
            (std::vector<QString>{"Choose language", "Backup", "File", "VeltSync", "About..."}));
  EXPECT_EQ(host.questions()[0].position, QPoint(2, 54));
  EXPECT_EQ(host.unused_answers(), 0);
}

TEST_F(UiHostTest, DigitTypedInAnOpenMenuSwitchesToAnotherButtonsMenu) {
  ScriptedUiHost host;
  testing::RecordingDialog dialog;
  // Three images, 17 pixels wide and 16 high. The black square covers x 21 to 28 of the strip,
  // which lies inside image 1 (x 17 to 33); image 1's point (8, 8) is strip point (25, 8), inside
  // the square.
  QPixmap strip(17 * 3, 16);
  strip.fill(Qt::white);
  {
    QPainter painter(&strip);
    painter.fillRect(17 + 4, 4, 8, 8, Qt::black);
  }
  const ImageList images = ImageList::FromStrip(strip, 17);
  ASSERT_EQ(images.count(), 3);
  // White is the mask colour: only the drawn square of image 1 stays.
  EXPECT_EQ(images.image(1).toImage().pixelColor(8, 8), QColor(Qt::black));
  EXPECT_EQ(images.image(1).toImage().pixelColor(0, 0).alpha(), 0);

  CommandBar bar(&dialog, images);
  auto pages = std::make_shared<Menu>();
  pages->AppendItem(1, "Løbning");
  pages->AppendItem(2, "Faring");
  auto remove = std::make_shared<Menu>();
  remove->AppendItem(32799, "Slet");
  bar.AddButton({-1, 32860, "Løbning", 65, pages});
  bar.AddButton({0, 32799, "", 0, remove});

  // The screen's loop: '2' typed in the first menu closes it and opens the second.
  host.AnswerMenuChar('2');
  // The second menu's answer, taken once the character has closed the first menu.
  host.AnswerMenu(32799);
  int next = -1;
  const auto on_char = [&](int ch) {
    // With two buttons only '1' and '2' are accepted; '2' gives next = 1, and kClose ends the
    // first menu with no choice.
    if (ch >= '1' && ch <= '0' + bar.button_count()) {
      next = ch - '1';
      return MenuCharAction::kClose;
    }
    return MenuCharAction::kIgnore;
  };
  // The first menu returns 0 because the character closed it.
  EXPECT_EQ(bar.TrackButtonMenu(0, on_char), 0);
  ASSERT_EQ(next, 1);
  EXPECT_EQ(bar.TrackButtonMenu(next, on_char), 32799);
  // Neither button stays pressed once its menu has closed.
  EXPECT_FALSE(bar.pressed(0));
  EXPECT_FALSE(bar.pressed(1));
  ASSERT_EQ(host.questions().size(), 2u);
  EXPECT_EQ(host.questions()[1].menu_ids, std::vector<int>{32799});
}

TEST_F(UiHostTest, TappingACommandBarButtonPostsItsCommand) {
  testing::RecordingDialog dialog;
  dialog.Create();
  CommandBar bar(&dialog, ImageList());
  bar.AddButton({-1, 32860, "Oversigt", 65, nullptr});
  bar.AddButton({-1, 32799, "Slet", 40, nullptr});
  // ButtonRect is offset by the bar's position; subtracting pos() gives the bar's own coordinates,
  // which the click needs.
  const QRect second = bar.ButtonRect(1).translated(-bar.pos());
  QTest::mouseClick(&bar, Qt::LeftButton, {}, second.center());
  // The command is not there when mouseClick returns, so the test waits up to 5 s for it to
  // arrive.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.commands.empty(); }, 5000));
  EXPECT_EQ(dialog.commands.back(), std::make_pair(32799, 0));
  // The second button starts at 65 because the first button was given 65.
  EXPECT_EQ(bar.ButtonRect(1).left(), 65);
}

TEST_F(UiHostTest, SoftInputPanelRecordsRequests) {
  // The panel's state and history are static, so Reset clears what earlier tests left.
  SoftInputPanel::Reset();
  SoftInputPanel::Raise();
  EXPECT_TRUE(SoftInputPanel::IsUp());
  SoftInputPanel::Lower();
  EXPECT_FALSE(SoftInputPanel::IsUp());
  ASSERT_EQ(SoftInputPanel::History().size(), 2u);
  EXPECT_TRUE(SoftInputPanel::History()[0].up);
  EXPECT_FALSE(SoftInputPanel::History()[1].up);
}

}  // namespace
}  // namespace veltrano::ui
