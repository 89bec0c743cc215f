// A language chosen on the language screen is in force on the main menu as
// soon as the screen closes: its captions, the barn captions of the feeding
// stations included, are rewritten without a restart.
#include <QApplication>
#include <QTest>

#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridCtrl.h"
#include "handheld/shell/language_choice.h"
#include "handheld/shell/language_codec.h"
#include "handheld/shell/language_dialog.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "platform/ui/modal_test_support.h"
#include "testing/support/screenshot.h"

namespace veltrano::trugo {
namespace {

class LanguageChangeTest : public UserPathFixture {
 protected:
  // Transponder stations for the sows and the gilts: two barn buttons whose
  // captions are table texts.
  void ChooseHerd(sampleherd::SampleHerdOptions& options) override { options.gilt_stations = true; }

  // The caption under the barn button of the stations of `kind_name`.
  static QString BarnCaption(MainMenuDialog& menu, const std::string& kind_name) {
    for (int k = 0; k < menu.barn_slots().count(); ++k) {
      if (menu.barn_slots().slot(k).name == kind_name) return menu.GetDlgItemText(menu_ids::kBarnCaptions[k]);
    }
    return QStringLiteral("(no barn %1)").arg(QString::fromStdString(kind_name));
  }
};

TEST_F(LanguageChangeTest, TheBarnCaptionsFollowTheLanguageChosen) {
  struct Change {
    int from;
    int to;
    const char* sows_before;
    const char* sows;
    const char* gilts;
    const char* general;
  };
  const Change changes[] = {{0, 1, "Søer", "Sows", "Gilts", "General"},
                            {1, 5, "Sows", "Sauen", "Jungsauen", "Allgemein"}};
  for (const Change& change : changes) {
    SCOPED_TRACE(std::string(LanguageCode(change.to)));
    UseLanguage(change.from);
    MainMenuDialog menu(files());
    Show(menu);
    ASSERT_EQ(BarnCaption(menu, "Trans"), change.sows_before);

    // "Choose language" in the general menu; on the language screen the
    // user taps the box of the language and presses "ok".
    host_.AnswerMenu(general_menu::kLanguage);
    bool chosen = false;
    ui::testing::OnNextModal<LanguageDialog>([&](LanguageDialog& screen) {
      const LanguageCell cell = *CheckCellOf(change.to);
      grid::CGridCtrl& grid = screen.language_grid();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
      grid.repaint();  // the box is where it was drawn
      auto* box = dynamic_cast<grid::CGridCellCheck*>(grid.GetCell(cell.row, cell.column));
      ASSERT_NE(box, nullptr);
      const grid::GridRect square = box->GetCheckBoxRect();
      QTest::mouseClick(&grid, Qt::LeftButton, {},
                        QPoint((square.left + square.right) / 2 + grid::kGridEdge,
                               (square.top + square.bottom) / 2 + grid::kGridEdge));
      PressOk(screen);
      chosen = screen.ended();
    });
    QTest::mouseClick(menu.GetDlgItem(menu_ids::kGeneralIcon), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen; }, 10000));
    QCoreApplication::processEvents();

    EXPECT_EQ(LanguageIndex, change.to);
    EXPECT_EQ(menu.GetDlgItemText(kCaptionRows[0].control), change.general);
    EXPECT_EQ(BarnCaption(menu, "Trans"), change.sows);
    EXPECT_EQ(BarnCaption(menu, "PolteTrans"), change.gilts);
    testsupport::SaveScreenshot(menu, std::string("main_menu_after_language_") + std::string(LanguageCode(change.to)) +
                                          ".png");
    menu.EndDialog(ui::IDOK);
  }
  EXPECT_EQ(host_.unexpected(), 0);
}

}  // namespace
}  // namespace veltrano::trugo
