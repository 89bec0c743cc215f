// The title bar every dialog carries: its title, its "ok" where the screen's
// OK button is hidden or missing, and what pressing "ok" does.
#include "platform/ui/title_bar.h"

#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "platform/ui/test_dialogs.h"

namespace veltrano::ui {
namespace {

using testing::RecordingDialog;

class TitleBarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  static void PressOk(Dialog& dialog) {
    QPushButton& ok = dialog.title_bar().ok_button();
    ASSERT_TRUE(ok.isVisible());
    QTest::mouseClick(&ok, Qt::LeftButton);
  }
};

DialogTemplate WithOk(std::uint32_t style) {
  return DialogTemplate{910, "Dato check", 194, 154, {{ControlKind::kButton, IDOK, "OK", 150, 140, 44, 14, style}}};
}

TEST_F(TitleBarTest, SitsAboveTheClientAreaAndShowsTheTitle) {
  RecordingDialog dialog;
  dialog.Create();
  EXPECT_EQ(dialog.title_bar().geometry(), QRect(0, 0, DluToPixelsX(194), TitleBar::kHeight));
  EXPECT_EQ(dialog.client_area()->geometry(), QRect(0, TitleBar::kHeight, DluToPixelsX(194), DluToPixelsY(154)));
  EXPECT_EQ(dialog.size(), QSize(DluToPixelsX(194), TitleBar::kHeight + DluToPixelsY(154)));
  EXPECT_EQ(QFontInfo(dialog.title_bar().font()).family(), QFontInfo(dialog.font()).family());
  EXPECT_EQ(dialog.TitleText(), "Sample");

  dialog.SetWindowText("Sokort");  // the caption, while no navigation text is set
  EXPECT_EQ(dialog.TitleText(), "Sokort");
  dialog.SetNavigationBarText("Stald 1");
  EXPECT_EQ(dialog.TitleText(), "Stald 1");
  dialog.SetWindowText("Dialog");  // the navigation text stays
  EXPECT_EQ(dialog.TitleText(), "Stald 1");
  EXPECT_EQ(dialog.GetWindowText(), "Dialog");
}

TEST_F(TitleBarTest, OkShowsWhereTheTemplatesOkIsHiddenOrMissing) {
  struct Case {
    const char* name;
    DialogTemplate tmpl;
    bool ok_shown;
  };
  const Case cases[] = {
      {"hidden OK", WithOk(kHidden | kDefault), true},
      {"visible OK", WithOk(kDefault | kTabStop), false},
      {"no OK", DialogTemplate{911, "Dialog", 194, 154, {{ControlKind::kStatic, 1101, "x", 2, 2, 20, 8}}}, true},
  };
  for (const Case& c : cases) {
    Dialog dialog(c.tmpl);
    dialog.Create();
    EXPECT_EQ(dialog.title_bar().ok_shown(), c.ok_shown) << c.name;
    EXPECT_EQ(dialog.title_bar().ok_button().text(), "ok");
    EXPECT_EQ(dialog.title_bar().ok_button().focusPolicy(), Qt::NoFocus) << c.name;
  }
}

// A screen whose OK handler has a rule of its own, as the screens' have.
class GuardedOkDialog : public RecordingDialog {
 public:
  bool refuse = true;
  int ok_calls = 0;

 protected:
  void OnOK() override {
    ++ok_calls;
    if (!refuse) RecordingDialog::OnOK();
  }
};

TEST_F(TitleBarTest, PressingOkIsAClickOnTheHiddenOkButton) {
  GuardedOkDialog dialog;
  dialog.Create();
  PressOk(dialog);
  // The command a click on the hidden OK sends, through the screen's own
  // command and OK handling; its rule keeps the screen open.
  ASSERT_EQ(dialog.commands.size(), 1u);
  EXPECT_EQ(dialog.commands[0], std::make_pair(IDOK, int{BN_CLICKED}));
  EXPECT_EQ(dialog.ok_calls, 1);
  EXPECT_FALSE(dialog.ended());

  dialog.refuse = false;
  PressOk(dialog);
  EXPECT_EQ(dialog.ok_calls, 2);
  EXPECT_TRUE(dialog.ended());
  EXPECT_EQ(dialog.dialog_result(), IDOK);
}

TEST_F(TitleBarTest, ClosingTheWindowStaysCancel) {
  GuardedOkDialog dialog;
  dialog.Create();
  dialog.close();
  EXPECT_TRUE(dialog.ended());
  EXPECT_EQ(dialog.dialog_result(), IDCANCEL);
  EXPECT_EQ(dialog.ok_calls, 0);
}

TEST_F(TitleBarTest, OkRunsTheModalScreensOkHandlerAndEndsItsLoop) {
  GuardedOkDialog dialog;
  dialog.refuse = false;
  QTimer::singleShot(0, &dialog, [&dialog] { PressOk(dialog); });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.ok_calls, 1);
}

}  // namespace
}  // namespace veltrano::ui
