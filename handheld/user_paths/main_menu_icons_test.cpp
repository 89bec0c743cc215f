// The main menu's icons on the sample herd, with the screens installed as the
// program installs them at start: a tap on each icon opens its screen.
#include <functional>

#include "handheld/feeding/ui/feeding_barn_screens.h"
#include "handheld/registers/batches/orders_dialog.h"
#include "handheld/registers/batches/test_batch_dialog.h"
#include "handheld/registers/gilts/gilt_card_dialog.h"
#include "handheld/registers/gilts/gilt_work_list_dialog.h"
#include "handheld/registers/worklist/sow_work_list_dialog.h"
#include "handheld/registers/youngstock/young_stock_dialog.h"
#include "handheld/shell/barn_screens.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/shell/program_screens.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "handheld/sowcard/sow_card_runner.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "platform/ui/modal_test_support.h"

namespace veltrano::trugo {
namespace {

// Fixture that installs the program's screens on top of the user-path fixture, so a menu icon
// opens the same screen it opens at program start, and removes them again after each test.
class MainMenuIconsTest : public UserPathFixture {
 protected:
  void SetUp() override {
    UserPathFixture::SetUp();
    InstallProgramScreens(barns_, files());
  }
  void TearDown() override {
    // Both runners of every icon are cleared, along with the sow card, gilt numbering, treatment
    // and barn-screen hooks, so no installed screen outlives the test.
    for (int icon : menu_ids::kIcons) {
      SetMenuScreenRunner(icon, false, nullptr);
      SetMenuScreenRunner(icon, true, nullptr);
    }
    SetSowCardRunner(nullptr);
    SetGiltNumberingRunner(nullptr);
    SetSowTreatmentRegistrar(nullptr);
    SetBarnScreens(nullptr);
    UserPathFixture::TearDown();
  }

  // Kept as a member because InstallProgramScreens is handed it and it must stay alive while those
  // screens are installed.
  FeedingBarnScreens barns_;
};

// True when the widget is a `Screen` or a type derived from it; each case uses it to check the
// screen that opened.
template <class Screen>
bool Is(QWidget* screen) {
  return dynamic_cast<Screen*>(screen) != nullptr;
}

TEST_F(MainMenuIconsTest, EachIconOpensItsScreen) {
  struct Case {
    int icon;
    const char* screen;
    std::function<bool(QWidget*)> is;
  };
  const Case cases[] = {{menu_ids::kSowsIcon, "sow card", Is<SowCardDialog>},
                        {menu_ids::kSowWorkListIcon, "sow work list", Is<SowWorkListDialog>},
                        {menu_ids::kYoungStockIcon, "young stock", Is<YoungStockDialog>},
                        {menu_ids::kGiltsIcon, "gilt card", Is<GiltCardDialog>},
                        {menu_ids::kGiltWorkListIcon, "gilt work list", Is<GiltWorkListDialog>},
                        {menu_ids::kTestBatchIcon, "test batches", Is<TestBatchDialog>},
                        {menu_ids::kOrdersIcon, "orders", Is<OrdersDialog>}};
  MainMenuDialog menu(files());
  Show(menu);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    QWidget* icon = menu.GetDlgItem(c.icon);
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->isVisible());
    bool opened = false, right_screen = false;
    // The handler takes the next modal dialog of any type, records that it opened and whether it
    // has the expected type, then closes it so the click's modal loop returns.
    ui::testing::OnNextModal<ui::Dialog>([&](ui::Dialog& screen) {
      opened = true;
      right_screen = c.is(&screen);
      screen.close();
    });
    QTest::mouseClick(icon, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
    EXPECT_TRUE(right_screen);
    // Lets the close finish before checking that no modal widget is still active.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the screen closed again";
  }
}

}  // namespace
}  // namespace veltrano::trugo
