/*
 * Tests the dialog layer against the toolkit. The areas covered are building widgets from a
 * template and finding them by id, dialog-unit geometry, item accessors, and binding a control in
 * place of a placeholder. They also cover command and notify routing, the order of key
 * pre-translation, ending by Enter, Escape or close, data exchange with range checks, spin steps
 * and focus notices. Most tests read the commands, notifies and pretranslated lists of a
 * RecordingDialog and steer it through its notify_answer and consume_keys members. Keyboard and
 * focus tests first create the dialog, focus a control and activate the window, so that key clicks
 * reach that control.
 */
#include "platform/ui/dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/control.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "platform/ui/test_dialogs.h"
#include "platform/ui/up_down_control.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::ui {
namespace {

using testing::RecordingDialog;

class DialogTest : public ::testing::Test {
 protected:
  // TestApplication() runs once for the whole suite, before any test builds a widget.
  static void SetUpTestSuite() { TestApplication(); }

  // Shows the dialog as the active window with the focus on control `id`.
  static void ShowWithFocus(Dialog& dialog, int id) {
    // Create comes first so that the controls exist as a window when the focus is moved;
    // activating the dialog lets QTest key clicks arrive at the focused control.
    dialog.Create();
    dialog.GotoDlgCtrl(id);
    QApplication::setActiveWindow(&dialog);
  }
};

TEST_F(DialogTest, BuildsTheTemplateAndFindsControlsById) {
  RecordingDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Sample");
  // 194 units across give DluToPixelsX(194) = (194*6+2)/5 = 1166/5 = 233 pixels, inside the
  // 240-pixel client width.
  EXPECT_EQ(dialog.client_area()->width(), DluToPixelsX(194));
  EXPECT_LE(dialog.client_area()->width(), kScreenClientWidth);
  EXPECT_LE(dialog.client_area()->height(), kScreenClientHeight);

  ASSERT_NE(dialog.Edit(1004), nullptr);
  // The edit 1004 is expected to carry a maximum length of 6.
  EXPECT_EQ(dialog.Edit(1004)->maxLength(), 6);
  EXPECT_NE(dialog.Item<QLabel>(1101), nullptr);
  EXPECT_EQ(dialog.GetDlgItemText(1101), "Sonr.");
  EXPECT_NE(dialog.Item<QCheckBox>(1000), nullptr);
  EXPECT_NE(dialog.Combo(1067), nullptr);
  EXPECT_NE(dialog.List(1034), nullptr);
  ASSERT_NE(dialog.Progress(1003), nullptr);
  // These visibility checks run without Create: the progress bar and OK are expected hidden, the
  // edit 1004 shown.
  EXPECT_FALSE(dialog.IsControlVisible(1003));
  EXPECT_FALSE(dialog.IsControlVisible(IDOK));
  EXPECT_TRUE(dialog.IsControlVisible(1004));
  ASSERT_NE(dialog.Spin(1006), nullptr);
  // The spin's buddy is the edit 1004 placed before it.
  EXPECT_EQ(dialog.Spin(1006)->buddy(), dialog.Edit(1004));
  // An id that no control has gives null rather than failing.
  EXPECT_EQ(dialog.GetDlgItem(4711), nullptr);
  EXPECT_EQ(dialog.GetDlgCtrlID(dialog.Edit(1005)), 1005);
  // Template places are dialog units.
  EXPECT_EQ(dialog.GetDlgItem(1051)->geometry().topLeft(), QPoint(DluToPixelsX(12), DluToPixelsY(100)));
}

TEST_F(DialogTest, DialogUnitsFitTheHandheldScreen) {
  EXPECT_EQ(DluToPixelsX(0), 0);
  EXPECT_LE(DluToPixelsX(194), kScreenClientWidth);
  // 154 units down give (154*3+1)/2 = 463/2 = 231 pixels, inside the 268-pixel client height.
  EXPECT_LE(DluToPixelsY(154), kScreenClientHeight);
  const QRect r = MapDialogRect(12, 64, 136, 6);
  EXPECT_EQ(r.left(), DluToPixelsX(12));
  // The far edge is mapped on its own: DluToPixelsX(148) = 890/5 = 178. A separately rounded width
  // would give 14 + DluToPixelsX(136) = 14 + 163 = 177, one pixel short.
  EXPECT_EQ(r.left() + r.width(), DluToPixelsX(148));
}

TEST_F(DialogTest, ItemAccessorsReadAndWriteControls) {
  RecordingDialog dialog;
  dialog.SetDlgItemInt(1005, 4711);
  bool ok = false;
  EXPECT_EQ(dialog.GetDlgItemInt(1005, &ok), 4711);
  EXPECT_TRUE(ok);
  dialog.SetDlgItemText(1005, "12a");
  // The whole text must be a number: "12a" gives 0 with ok false, not 12.
  EXPECT_EQ(dialog.GetDlgItemInt(1005, &ok), 0);
  EXPECT_FALSE(ok);
  dialog.CheckDlgButton(1000, 1);
  EXPECT_EQ(dialog.IsDlgButtonChecked(1000), 1);
  // The progress bar, hidden above, can be shown through its id.
  dialog.ShowControl(1003, true);
  EXPECT_TRUE(dialog.IsControlVisible(1003));
  dialog.EnableControl(1004, false);
  EXPECT_FALSE(dialog.Edit(1004)->isEnabled());
}

TEST_F(DialogTest, BoundControlTakesThePlaceOfThePlaceholder) {
  RecordingDialog dialog;
  // The placeholder's place is captured before binding, so that the bound control can be compared
  // with it afterwards.
  const QRect place = dialog.GetDlgItem(1002)->geometry();
  Control grid;
  // BindControl gives grid the placeholder's id, geometry and parent (the client area), and makes
  // the dialog its parent dialog and owner.
  dialog.BindControl(1002, grid);
  EXPECT_EQ(dialog.GetDlgItem(1002), &grid);
  EXPECT_EQ(grid.GetDlgCtrlID(), 1002);
  EXPECT_EQ(grid.geometry(), place);
  EXPECT_EQ(grid.parentWidget(), dialog.client_area());
  EXPECT_EQ(grid.ParentDialog(), &dialog);
  EXPECT_EQ(grid.Owner(), dialog.hwnd());

  // Notifications go to the dialog synchronously and bring its answer back.
  dialog.notify_answer = -1;
  NotifyHeader header;
  header.code = -176;
  // Only the code is set here; SendNotify is expected to fill in hwndFrom and idFrom from the
  // control itself.
  EXPECT_EQ(grid.SendNotify(header), -1);
  ASSERT_EQ(dialog.notifies.size(), 1u);
  EXPECT_EQ(dialog.notifies[0], std::make_pair(1002, -176));
  EXPECT_EQ(header.hwndFrom, &grid);
  EXPECT_EQ(header.idFrom, 1002u);

  // The posted command arrives through the event loop.
  ASSERT_TRUE(grid.PostCommand());
  // PostCommand only queues the command, so the test lets the event loop run for up to 5000 ms
  // until it is recorded.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.commands.empty(); }, 5000));
  EXPECT_EQ(dialog.commands.back(), std::make_pair(1002, 0));
}

TEST_F(DialogTest, ButtonsSendCommandsAndOkEndsTheDialog) {
  RecordingDialog dialog;
  dialog.Create();
  // Clicking Cancel records (IDCANCEL, 0) and also ends the dialog with IDCANCEL as its result.
  dialog.Item<QPushButton>(IDCANCEL)->click();
  ASSERT_FALSE(dialog.commands.empty());
  EXPECT_EQ(dialog.commands.back(), std::make_pair(IDCANCEL, 0));
  EXPECT_TRUE(dialog.ended());
  EXPECT_EQ(dialog.dialog_result(), IDCANCEL);
}

TEST_F(DialogTest, KeysArePreTranslatedAsKeyDownThenChar) {
  RecordingDialog dialog;
  ShowWithFocus(dialog, 1005);
  // One click yields WM_KEYDOWN with 0x37, the virtual key of the 7 key, and then WM_CHAR with the
  // character '7', both aimed at the edit, before the text changes.
  QTest::keyClick(dialog.Edit(1005), Qt::Key_7);
  ASSERT_GE(dialog.pretranslated.size(), 2u);
  EXPECT_EQ(dialog.pretranslated[0].message, WM_KEYDOWN);
  EXPECT_EQ(dialog.pretranslated[0].wParam, 0x37u);
  EXPECT_EQ(dialog.pretranslated[0].target, dialog.Edit(1005));
  EXPECT_EQ(dialog.pretranslated[1].message, WM_CHAR);
  EXPECT_EQ(dialog.pretranslated[1].wParam, static_cast<WPARAM>('7'));
  EXPECT_EQ(dialog.GetDlgItemText(1005), "7");

  // A consumed key never reaches the field.
  dialog.consume_keys = true;
  // With consume_keys set, the dialog swallows the key during pre-translation, so the field still
  // reads "7".
  QTest::keyClick(dialog.Edit(1005), Qt::Key_8);
  EXPECT_EQ(dialog.GetDlgItemText(1005), "7");
}

TEST_F(DialogTest, PostedCharacterTypesIntoTheFocusedField) {
  // The hardware buttons that type characters: F8 becomes '*' in the field.
  RecordingDialog dialog;
  ShowWithFocus(dialog, 1005);
  // PostKeyMessage queues a bare WM_CHAR; the test waits for it to land in the field.
  PostKeyMessage(dialog.Edit(1005), WM_CHAR, '*');
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetDlgItemText(1005) == "*"; }, 5000));
  ASSERT_EQ(dialog.pretranslated.size(), 1u);  // a character, not a key-down as well
  EXPECT_EQ(dialog.pretranslated[0].message, WM_CHAR);
  EXPECT_EQ(dialog.pretranslated[0].wParam, static_cast<WPARAM>('*'));
}

TEST_F(DialogTest, HotKeysComeBeforeTheirKeyDown) {
  RecordingDialog dialog;
  ShowWithFocus(dialog, 1005);
  // F1 and F2 are clicked one after the other; WM_HOTKEY comes before the WM_KEYDOWN of the same
  // key, and neither key yields a WM_CHAR.
  QTest::keyClick(dialog.Edit(1005), Qt::Key_F1);
  QTest::keyClick(dialog.Edit(1005), Qt::Key_F2);
  std::vector<std::pair<std::uint32_t, WPARAM>> seen;
  for (const Message& m : dialog.pretranslated) seen.emplace_back(m.message, m.wParam);
  const std::vector<std::pair<std::uint32_t, WPARAM>> expected = {
      {WM_HOTKEY, 0x70}, {WM_KEYDOWN, 0x70},  // F1: once per press
      {WM_HOTKEY, 0x71}, {WM_KEYDOWN, 0x71},  // F2: press ...
      {WM_HOTKEY, 0x71},                      // ... and release
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(DialogTest, EnterConfirmsUnlessDispatchedDirectly) {
  RecordingDialog dialog;
  ShowWithFocus(dialog, 1005);

  Message enter;
  enter.target = dialog.Edit(1005);
  enter.message = WM_KEYDOWN;
  enter.wParam = VK_RETURN;
  // Enter handed over through DispatchDirect leaves the dialog running; the same key typed through
  // the toolkit below ends it with IDOK.
  dialog.DispatchDirect(enter);
  EXPECT_FALSE(dialog.ended());

  QTest::keyClick(dialog.Edit(1005), Qt::Key_Return);
  EXPECT_TRUE(dialog.ended());
  EXPECT_EQ(dialog.dialog_result(), IDOK);
}

TEST_F(DialogTest, EscapeAndClosingCancel) {
  RecordingDialog escaped;
  ShowWithFocus(escaped, 1004);
  // Escape in an edit ends the dialog with IDCANCEL.
  QTest::keyClick(escaped.Edit(1004), Qt::Key_Escape);
  EXPECT_TRUE(escaped.ended());
  EXPECT_EQ(escaped.dialog_result(), IDCANCEL);

  RecordingDialog closed;
  closed.Create();
  closed.close();  // the window's close box
  // Closing the window is treated like Cancel.
  EXPECT_TRUE(closed.ended());
  EXPECT_EQ(closed.dialog_result(), IDCANCEL);
}

// Fails DDX the way a screen's range check does.
class RangeDialog : public RecordingDialog {
 public:
  int number = 5;
  int count = 1;

 protected:
  // Each DDX_Text moves a field's text to or from its member, and the DDV_MinMaxInt after it
  // checks that member, field by field in this order.
  void DoDataExchange(DataExchange& dx) override {
    DDX_Text(dx, 1004, number);
    DDV_MinMaxInt(dx, number, 1, 999000);
    DDX_Text(dx, 1005, count);
    DDV_MinMaxInt(dx, count, 1, 999);
  }
};

TEST_F(DialogTest, DataExchangeRefusesOutOfRangeValues) {
  // The host records the messages the dialog raises as questions(), with text and caption, which
  // the test then reads.
  ScriptedUiHost host;
  RangeDialog dialog;
  dialog.Create();
  // Create fills the fields from the members' initial values 5 and 1.
  EXPECT_EQ(dialog.GetDlgItemText(1004), "5");
  EXPECT_EQ(dialog.GetDlgItemText(1005), "1");

  dialog.SetDlgItemText(1004, "123");
  dialog.SetDlgItemText(1005, "1000");
  // 123 lies within 1..999000, but 1000 exceeds count's range of 1..999, so the exchange fails
  // with one message naming that range.
  EXPECT_FALSE(dialog.UpdateData(true));
  ASSERT_EQ(host.questions().size(), 1u);
  EXPECT_EQ(host.questions()[0].text, "Please enter an integer between 1 and 999.");
  EXPECT_EQ(host.questions()[0].caption, "Trugo");

  // OK with a refused field keeps the dialog open.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  // With count still at 1000, OK leaves the dialog open.
  EXPECT_FALSE(dialog.ended());

  dialog.SetDlgItemText(1005, "x");
  EXPECT_FALSE(dialog.UpdateData(true));
  // A text that is not a number gets the plain integer message instead of the range message.
  EXPECT_EQ(host.questions().back().text, "Please enter an integer.");

  EXPECT_EQ(dialog.GetFocusId(), 1005);  // the refused field has the focus

  dialog.SetDlgItemText(1005, "999");
  // Once both fields pass, the parsed values reach the members.
  EXPECT_TRUE(dialog.UpdateData(true));
  EXPECT_EQ(dialog.number, 123);
  EXPECT_EQ(dialog.count, 999);
}

TEST_F(DialogTest, SpinStepsAskTheDialogFirst) {
  RecordingDialog dialog;
  UpDownControl* spin = dialog.Spin(1006);
  spin->SetRange(0, 10);
  // SetPos writes 3 into the buddy edit 1004.
  spin->SetPos(3);
  EXPECT_EQ(dialog.GetDlgItemText(1004), "3");
  // Each Step first sends UDN_DELTAPOS to the dialog; with the default answer the step goes
  // through from 3 to 4.
  spin->Step(1);
  EXPECT_EQ(spin->pos(), 4);
  ASSERT_EQ(dialog.notifies.size(), 1u);
  EXPECT_EQ(dialog.notifies[0], std::make_pair(1006, UDN_DELTAPOS));
  dialog.notify_answer = 1;  // refuse
  // A notify answer of 1 refuses the step, so the position stays at 4.
  spin->Step(1);
  EXPECT_EQ(spin->pos(), 4);
}

TEST_F(DialogTest, EditFocusChangesArriveAsCommands) {
  RecordingDialog dialog;
  dialog.Create();
  QApplication::setActiveWindow(&dialog);
  dialog.GotoDlgCtrl(1004);
  dialog.GotoDlgCtrl(1005);
  // EN_SETFOCUS for 1005 is waited for because focus notices come through the event loop;
  // EN_KILLFOCUS for 1004 is expected by then as well.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return std::count(dialog.commands.begin(), dialog.commands.end(), std::make_pair(1005, int{EN_SETFOCUS})) > 0;
      },
      5000));
  EXPECT_NE(std::find(dialog.commands.begin(), dialog.commands.end(), std::make_pair(1004, int{EN_KILLFOCUS})),
            dialog.commands.end());
}

TEST_F(DialogTest, AClickIsOneCommandAndOnlyNotifyButtonsReportTheirFocus) {
  // Tab order: the edit, a plain push button, a check box, a push button
  // with the notify style, OK.
  RecordingDialog dialog(DialogTemplate{910, "Buttons", 194, 80, {
      {ControlKind::kEdit, 1004, "", 4, 4, 40, 12, kTabStop},
      {ControlKind::kButton, 1010, "Test", 4, 20, 44, 14, kTabStop},
      {ControlKind::kCheckBox, 1000, "Ret", 4, 38, 60, 10, kTabStop},
      {ControlKind::kButton, 1011, "Hent", 60, 20, 44, 14, kTabStop | kNotify},
      {ControlKind::kButton, IDOK, "OK", 120, 60, 44, 14, kTabStop | kDefault}}});
  ShowWithFocus(dialog, 1004);
  const auto commands_of = [&dialog](int id) {
    QCoreApplication::sendPostedEvents();  // the focus notices are posted
    std::vector<int> codes;
    // Keeps the notification codes of just the one control id, in the order they arrived.
    for (const auto& [command_id, code] : dialog.commands) {
      if (command_id == id) codes.push_back(code);
    }
    return codes;
  };

  // Press and release on the plain button: the focus moves to it, and the
  // only command is the click.
  QTest::mouseClick(dialog.GetDlgItem(1010), Qt::LeftButton);
  // The mouse click also moves the focus to the push button.
  ASSERT_EQ(dialog.GetFocusId(), 1010);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(dialog.GetFocusId(), 1000);
  // Without kNotify, button 1010 reports its click as a single BN_CLICKED and sends nothing when
  // its focus comes or goes.
  EXPECT_EQ(commands_of(1010), std::vector<int>{BN_CLICKED});
  // The check box is a button too: its focus alone sends nothing, its click one command.
  QTest::mouseClick(dialog.GetDlgItem(1000), Qt::LeftButton);
  EXPECT_EQ(commands_of(1000), std::vector<int>{BN_CLICKED});

  // Tabbing onto the notify button and on: its focus notices, and no click.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(dialog.GetFocusId(), 1011);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(dialog.GetFocusId(), IDOK);
  // kNotify makes 1011 report BN_SETFOCUS and BN_KILLFOCUS as Tab passes over it, with no click.
  EXPECT_EQ(commands_of(1011), (std::vector<int>{BN_SETFOCUS, BN_KILLFOCUS}));
  EXPECT_EQ(commands_of(IDOK), std::vector<int>{});
  // Reaching OK by Tab sends no command and does not end the dialog.
  EXPECT_FALSE(dialog.ended());
}

}  // namespace
}  // namespace veltrano::ui
