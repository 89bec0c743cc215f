// What the feeding screens draw into their grids, in every language: the
// pen screens of the other makers (each view of the list, and a pen's
// detail), the alarm lists and the climate view on the gateway simulator's
// controllers. Every heading, label and value is measured at its column's
// width in the cell's font; a failure names the screen, the grid, the cell
// and the language.
#include <QComboBox>
#include <functional>

#include "handheld/feeding/screens/climate_dialog.h"
#include "handheld/feeding/screens/controller_alarm_dialog.h"
#include "handheld/feeding/screens/station_alarm_dialog.h"
#include "handheld/feeding/ui/maker_pen_dialogs.h"
#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/feeding_ids.h"
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/language_codec.h"
#include "handheld/user_paths/drawn_texts_check.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "testing/pnetgateway/controller_samples.h"
#include "testing/pnetgateway/gateway_link.h"

namespace veltrano::trugo {
namespace {

constexpr uint8_t kControllerNode = 31;

class DrawnFeedingTextsTest : public UserPathFixture {
 protected:
  void SetUp() override {
    UserPathFixture::SetUp();
    AddMakerPenFiles();
    PenScreenMode = 0;
    PenScreenPen = 0;
  }
  void TearDown() override {
    UseLanguage(saved_language_);
    UserPathFixture::TearDown();
  }

  // The pen screen in each view of its view list, and the first pen's
  // detail opened with Enter on its row.
  template <class Screen>
  void CheckPenScreen(const std::string& name, const std::string& code) {
    auto screen = std::make_unique<Screen>(files());
    Show(*screen);
    QComboBox* views = screen->Combo(feeding_ids::kPenView);
    const int view_count = views != nullptr && views->isVisible() ? views->count() : 1;
    for (int view = 0; view < view_count; ++view) {
      if (view > 0) {
        views->setFocus();
        QTest::keyClick(views, Qt::Key_Down);
        ASSERT_EQ(views->currentIndex(), view) << name;
      }
      const OpenScreen shown{nullptr, {{"list", &screen->list_grid()}}};
      cells_ += CheckDrawnTexts(name + " view " + std::to_string(view), shown, code, faults_, &readings_);
    }
    grid::CGridCtrl& list = screen->list_grid();
    ASSERT_GT(list.GetRowCount(), 2) << name;
    list.setFocus();
    list.SetFocusCell(2, 0);
    Press(Qt::Key_Return);
    ASSERT_FALSE(screen->detail_grid().isHidden()) << name;
    // The detail shows its two label and value pairs side by side.
    const OpenScreen detail{nullptr, {{"detail", &screen->detail_grid(), true}}};
    cells_ += CheckDrawnTexts(name, detail, code, faults_, &readings_);
  }

  // Two different headings of one grid never read the same.
  void ExpectNoAlikeTexts() const {
    const std::vector<DrawnTextFault> alike = readings_.AlikeTexts();
    EXPECT_TRUE(alike.empty()) << alike.size() << " texts read as another text of their grid:\n" << Listing(alike);
  }

  int cells_ = 0;
  std::vector<DrawnTextFault> faults_;
  GridReadings readings_;
};

TEST_F(DrawnFeedingTextsTest, PenScreensOfEveryMakerFitInEveryLanguage) {
  for (int language = 0; language < kLanguageCount; ++language) {
    UseLanguage(language);
    const std::string code(LanguageCode(language));
    CheckPenScreen<BigDutchmanPenDialog>("Big Dutchman pens", code);
    CheckPenScreen<DM6000PenDialog>("DM6000 pens", code);
    CheckPenScreen<FunkiPenDialog>("Funki pens", code);
    CheckPenScreen<PellonPenDialog>("Pellon pens", code);
    CheckPenScreen<SchauerPenDialog>("Schauer pens", code);
  }
  EXPECT_GT(cells_, 16 * 500);
  EXPECT_TRUE(faults_.empty()) << faults_.size() << " drawn texts do not fit:\n" << Listing(faults_);
  ExpectNoAlikeTexts();
}

TEST_F(DrawnFeedingTextsTest, AlarmListsAndClimateViewsFitInEveryLanguage) {
  testing::GatewayLink bench(kControllerNode);
  const ControllerNode node(bench.link(), kControllerNode);
  for (int language = 0; language < kLanguageCount; ++language) {
    UseLanguage(language);
    const std::string code(LanguageCode(language));
    {
      testing::SeedStationController(bench.gateway(), kControllerNode, 410);
      StationTextCache cache;
      StationAlarmDialog alarms(node, cache, {"Trans", "Stald 3"});
      alarms.Create();
      const OpenScreen shown{nullptr, {{"alarms", &alarms.alarm_grid()}}};
      cells_ += CheckDrawnTexts("station alarms", shown, code, faults_, &readings_);
    }
    {
      testing::SeedDm5020Alarms(bench.gateway(), kControllerNode);
      ControllerAlarmDialog alarms(node, {"DM5020", "Stald 1"});
      alarms.Create();
      const OpenScreen shown{nullptr, {{"alarms", &alarms.alarm_grid()}}};
      cells_ += CheckDrawnTexts("DM5020 alarms", shown, code, faults_, &readings_);
    }
    testing::SeedClimateControllers(bench.gateway(), kControllerNode, 3);
    ClimateDialog climate(bench.link(), kControllerNode, {"Apollo", "Stald 3"});
    Show(climate);
    QComboBox* views = climate.Combo(feeding_ids::kViewCombo);
    ASSERT_NE(views, nullptr);
    for (int view = 0; view < views->count(); ++view) {
      if (view > 0) {
        views->setFocus();
        QTest::keyClick(views, Qt::Key_Down);
        ASSERT_EQ(views->currentIndex(), view);
      }
      // One refresh per controller row and one that ends the search.
      for (int k = 0; k < 4; ++k) climate.RefreshNow();
      const OpenScreen shown{nullptr, {{"controllers", &climate.climate_grid()}}};
      cells_ += CheckDrawnTexts("climate view " + std::to_string(view), shown, code, faults_, &readings_);
    }
  }
  EXPECT_GT(cells_, 16 * 100);
  EXPECT_TRUE(faults_.empty()) << faults_.size() << " drawn texts do not fit:\n" << Listing(faults_);
  ExpectNoAlikeTexts();
}

// The climate view's temperatures carry the degree sign in every language,
// in the headings the grid draws and in the outdoor temperature above it.
TEST_F(DrawnFeedingTextsTest, ClimateViewShowsTheDegreeSignInEveryLanguage) {
  testing::GatewayLink bench(kControllerNode);
  testing::SeedClimateControllers(bench.gateway(), kControllerNode, 1);
  for (int language : {0, 4, 13, 8}) {  // Danish, Polish, Russian, Greek
    UseLanguage(language);
    SCOPED_TRACE(LanguageCode(language));
    ClimateDialog climate(bench.link(), kControllerNode, {"Apollo", "Stald 3"});
    Show(climate);
    climate.RefreshNow();
    const grid::CGridCtrl& g = climate.climate_grid();
    EXPECT_EQ(grid::ToDisplayText(g.GetCellText(0, 1)), QStringLiteral("Temp\n°C"));
    EXPECT_EQ(grid::ToDisplayText(g.GetCellText(0, 2)), QStringLiteral("Set\n°C"));
    EXPECT_EQ(climate.GetDlgItemText(feeding_ids::kOutdoor), QStringLiteral("Udetemp 3.5 °C"));
  }
}

}  // namespace
}  // namespace veltrano::trugo
