// The navigation bar's text: a barn screen shows its barn's caption in the
// title bar while it is open; when it closes, the main menu's title is
// "Trugo" again.
#include "handheld/feeding/ui/dm5020_pen_dialog.h"
#include "handheld/feeding/ui/feeding_barn_screens.h"
#include "handheld/shell/barn_screens.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "platform/ui/modal_test_support.h"
#include "testing/support/screenshot.h"

namespace veltrano::trugo {
namespace {

class BarnTitleTest : public UserPathFixture {
 protected:
  void TearDown() override {
    SetBarnScreens(nullptr);
    UserPathFixture::TearDown();
  }
};

TEST_F(BarnTitleTest, ABarnScreenShowsItsCaptionAndTheMenuIsTrugoAgainWhenItCloses) {
  FeedingBarnScreens barns;
  SetBarnScreens(&barns);
  MainMenuDialog menu(files());
  Show(menu);
  EXPECT_EQ(menu.TitleText(), "Trugo");
  ASSERT_GT(menu.barn_slots().count(), 0);
  const BarnSlot barn = menu.barn_slots().slot(0);
  ASSERT_EQ(barn.name, "DM5020");  // without node settings: its pens, offline
  ASSERT_FALSE(barn.caption.empty());

  QString shown;
  bool closed = false;
  ui::testing::OnNextModal<DM5020PenDialog>([&](DM5020PenDialog& pens) {
    shown = pens.TitleText();
    testsupport::SaveScreenshot(pens, "barn_title_bar.png");
    PressOk(pens);
    closed = pens.ended();
  });
  QTest::mouseClick(menu.GetDlgItem(menu_ids::kBarnIcons[0]), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 10000));
  EXPECT_EQ(shown, QString::fromStdString(barn.caption));
  EXPECT_NE(shown, "StiData");  // the template's caption gave way to the barn's
  QCoreApplication::processEvents();
  EXPECT_EQ(menu.TitleText(), "Trugo");
  testsupport::SaveScreenshot(menu, "main_menu_title_bar.png");
}

}  // namespace
}  // namespace veltrano::trugo
