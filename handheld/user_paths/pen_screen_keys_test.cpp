// The keys on the pen screens: each maker's pen screen, opened from its barn
// button, has the keyboard on its list of pens, so Down moves to the next
// pen and Enter opens that pen's detail; the view list is left alone.
#include <QComboBox>

#include "handheld/feeding/ui/feeding_barn_screens.h"
#include "handheld/feeding/ui/pen_screen_dialog.h"
#include "handheld/resources/dialogs/feeding_ids.h"
#include "handheld/shell/barn_screens.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "platform/ui/modal_test_support.h"

namespace veltrano::trugo {
namespace {

class PenScreenKeysTest : public UserPathFixture {
 protected:
  void SetUp() override {
    UserPathFixture::SetUp();
    AddMakerPenFiles();  // a barn button for each maker besides the DM5020
    SetBarnScreens(&barns_);
  }
  void TearDown() override {
    SetBarnScreens(nullptr);
    PenScreenMode = 0;
    PenScreenPen = 0;
    UserPathFixture::TearDown();
  }

  FeedingBarnScreens barns_;
};

TEST_F(PenScreenKeysTest, DownAndEnterWorkTheListOfEveryMakersPenScreen) {
  MainMenuDialog menu(files());
  Show(menu);
  const std::pair<int16_t, const char*> barns[] = {
      {kBarnDm5020, "DM5020"}, {kBarnFunki, "Funki"},   {kBarnBigDutchman, "Big Dutchman"},
      {kBarnSchauer, "Schauer"}, {kBarnPellon, "Pellon"}, {kBarnDm6000, "DM6000"}};
  for (const auto& [kind, name] : barns) {
    SCOPED_TRACE(name);
    int slot = -1;
    for (int k = 0; k < menu.barn_slots().count() && slot < 0; ++k) {
      if (menu.barn_slots().slot(k).kind == kind) slot = k;
    }
    ASSERT_GE(slot, 0);

    bool closed = false;
    ui::testing::OnNextModal<PenScreenDialog>([&](PenScreenDialog& pens) {
      // The screen the user works on is the active window.
      QApplication::setActiveWindow(&pens);
      ASSERT_TRUE(QTest::qWaitForWindowActive(&pens));
      grid::CGridCtrl& list = pens.list_grid();
      QComboBox* views = pens.Combo(feeding_ids::kPenView);
      ASSERT_NE(views, nullptr);
      const int view = views->currentIndex();
      const int rows = list.GetRowCount();
      ASSERT_GT(rows, 3);  // two pens at least
      EXPECT_EQ(QApplication::focusWidget(), &list);
      EXPECT_EQ(list.GetFocusCell().row, 2);

      Press(Qt::Key_Down);
      const grid::CellId moved = list.GetFocusCell();
      EXPECT_EQ(moved.row, 3);
      EXPECT_EQ(views->currentIndex(), view);
      EXPECT_EQ(pens.model().view(), view);
      EXPECT_EQ(list.GetRowCount(), rows);  // no filter reset rebuilt the list

      // Enter opens the detail of the pen on that row.
      Press(Qt::Key_Return);
      EXPECT_EQ(pens.model().level(), PenScreenModel::Level::kDetail);
      EXPECT_EQ(pens.model().open_row(), 3);
      EXPECT_FALSE(pens.detail_grid().isHidden());
      EXPECT_EQ(QApplication::focusWidget(), &pens.detail_grid());
      EXPECT_EQ(views->currentIndex(), view);

      PressOk(pens);  // back to the list
      EXPECT_EQ(pens.model().level(), PenScreenModel::Level::kList);
      EXPECT_EQ(list.GetFocusCell().row, 3);
      PressOk(pens);
      closed = pens.ended();
    });
    QTest::mouseClick(menu.GetDlgItem(menu_ids::kBarnIcons[slot]), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 10000));
    QCoreApplication::processEvents();
  }
}

}  // namespace
}  // namespace veltrano::trugo
