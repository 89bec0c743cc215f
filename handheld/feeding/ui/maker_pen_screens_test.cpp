// The Big Dutchman, DM6000, Funki, Pellon and Schauer pen screens on a
// sample herd with a pen file of each, opened from the barn buttons, with a
// picture of each in the test output folder; and the feeding screens that
// the barn buttons open for a networked barn.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

#include "handheld/datastore/link_settings.h"
#include "handheld/feeding/screens/climate_dialog.h"
#include "handheld/feeding/screens/station_activity_dialog.h"
#include "handheld/feeding/screens/station_alarm_dialog.h"
#include "handheld/feeding/ui/dm5020_pen_dialog.h"
#include "handheld/feeding/ui/feeding_barn_screens.h"
#include "handheld/feeding/testing/pen_files.h"
#include "handheld/feeding/ui/maker_pen_dialogs.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/resources/dialogs/feeding_ids.h"
#include "handheld/shell/testing/sample_herd_fixture.h"
#include "platform/ui/modal_test_support.h"
#include "platform/ui/title_bar.h"
#include "testing/pnetgateway/controller_samples.h"
#include "testing/pnetgateway/gateway_give_up_clock.h"
#include "testing/pnetgateway/pnet_gateway.h"
#include "testing/pnetgateway/process_link_on_gateway.h"
#include "testing/support/screenshot.h"

namespace veltrano::trugo {
namespace {

class MakerPenScreensTest : public SampleHerdFixture {
 protected:
  void SetUp() override {
    SampleHerdFixture::SetUp();
    // The maker pen files must be in place before the app starts, so StartUp finds them.
    pen_files::WriteMakerPenFiles(temp_.path() / "My Documents");
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    ASSERT_TRUE(app_->StartUp());
    LanguageIndex = 0;  // the Danish texts (the herd's settings may choose another)
    PenScreenMode = 0;
    PenScreenPen = 0;
  }
  void TearDown() override {
    LanguageIndex = saved_language_;
    PenScreenMode = 0;
    PenScreenPen = 0;
  }

  // Opens a new record reader on each call, so the result reflects what a dialog has written.
  PenRecord Record(DataFileId file, int index) {
    DataFileRecords records(app_->files());
    PenRecord r(static_cast<size_t>(records.RecordSize(file)));
    EXPECT_TRUE(records.ReadRecord(file, index, r.bytes()).ok());
    return r;
  }

  std::unique_ptr<HandheldApp> app_;
  int saved_language_ = LanguageIndex;
};

TEST_F(MakerPenScreensTest, BigDutchmanListDetailAndEdits) {
  BigDutchmanPenDialog dialog(app_->files());
  dialog.Create();
  grid::CGridCtrl& list = dialog.list_grid();
  // Six pens plus two header rows; row 0 holds the field labels.
  ASSERT_EQ(list.GetRowCount(), 6 + 2);
  EXPECT_EQ(list.GetCellText(0, 6), "Mix1");
  EXPECT_EQ(list.GetCellText(2, 0), "201");
  // Pen 201 has no curve: "Mix" 1 editable, pen 202 has curve 3: grey.
  EXPECT_EQ(list.GetCellBackColour(2, 6), 0xFFFFFFu);
  EXPECT_EQ(list.GetCellBackColour(3, 6), grid::kLockedBackColour);
  testsupport::SaveScreenshot(dialog, "big_dutchman_pens.png");
  // Entering 300 in a one-byte "Mix" field stores 255, the largest value a byte holds. The flag
  // set here marks the typed-in text as an accepted edit.
  list.SetCellText(2, 6, "300");
  list.m_bLastEditAccepted = 1;
  dialog.OnListEndEdit(2, 6);
  EXPECT_EQ(Record(DataFileId::kBigDuSti, 0).U8(big_dutchman_pen::kMix1), 255);
  dialog.OnListActivate(3, 1);
  testsupport::SaveScreenshot(dialog, "big_dutchman_pen_detail.png");
  dialog.EndDialog(ui::IDOK);
}

TEST_F(MakerPenScreensTest, Dm6000ShowsCurveNamesAndTheStatusChoice) {
  DM6000PenDialog dialog(app_->files());
  dialog.Create();
  grid::CGridCtrl& list = dialog.list_grid();
  ASSERT_EQ(list.GetRowCount(), 2 + 2);
  // Curve numbers are shown by their names from the curve file.
  EXPECT_EQ(list.GetCellText(2, 7), "Slagtesvin 51");
  EXPECT_EQ(list.GetCellText(2, 9), "Rep 2");
  testsupport::SaveScreenshot(dialog, "dm6000_pens.png");
  dialog.Combo(1015)->setCurrentIndex(1);
  dialog.OnViewChange();
  ASSERT_EQ(list.GetRowCount(), 2 + 2);
  // After the view switch, grid row 2 holds pen 1001, whose status cell is a combo box.
  EXPECT_EQ(list.GetCellText(2, 0), "1001");
  EXPECT_EQ(list.GetCellText(2, 5), "Dr\xE6g.");
  EXPECT_NE(dynamic_cast<grid::CGridCellCombo*>(list.GetCell(2, 5)), nullptr);
  EXPECT_EQ(list.GetCellText(2, 9), "Soer 71");
  testsupport::SaveScreenshot(dialog, "dm6000_sow_pens.png");
  // Choosing "Faret" writes status 3 to record 2 and sets its change bit in change word 4.
  list.SetCellText(2, 5, "Faret");
  list.m_bLastEditAccepted = 1;
  dialog.OnListEndEdit(2, 5);
  EXPECT_EQ(Record(DataFileId::kDm6000, 2).I16(dm6000_pen::kStatus), 3);
  EXPECT_EQ(Record(DataFileId::kDm6000, 2).ChangeBits(4), 0x00010u);
  dialog.EndDialog(ui::IDOK);
}

TEST_F(MakerPenScreensTest, FunkiPellonAndSchauerLists) {
  {
    FunkiPenDialog dialog(app_->files());
    dialog.Create();
    EXPECT_EQ(dialog.list_grid().GetRowCount(), 5 + 2);
    // Funki has no previous and next pen buttons, so its command bar is absent or empty.
    EXPECT_TRUE(dialog.command_bar() == nullptr || dialog.command_bar()->button_count() == 0);
    testsupport::SaveScreenshot(dialog, "funki_pens.png");
    dialog.OnListActivate(2, 1);
    testsupport::SaveScreenshot(dialog, "funki_pen_detail.png");
    dialog.EndDialog(ui::IDOK);
  }
  {
    PellonPenDialog dialog(app_->files());
    dialog.Create();
    EXPECT_EQ(dialog.list_grid().GetFixedColumnCount(), 4);
    // Pellon's first fixed column has width 0, so it is not shown.
    EXPECT_EQ(dialog.list_grid().GetColumnWidth(0), 0);
    testsupport::SaveScreenshot(dialog, "pellon_pens.png");
    dialog.EndDialog(ui::IDOK);
  }
  {
    SchauerPenDialog dialog(app_->files());
    dialog.Create();
    grid::CGridCtrl& list = dialog.list_grid();
    EXPECT_EQ(list.GetCellText(0, 4), "Kurve1");
    EXPECT_EQ(SchauerPenDialog::FieldLabel(4, 52), "Kurve1");
    // The comma decimal "45,67" is stored as 45670 in thousandths and shown rounded to one decimal
    // as "45.7".
    list.SetCellText(2, 2, "45,67");
    list.m_bLastEditAccepted = 1;
    dialog.OnListEndEdit(2, 2);
    EXPECT_EQ(Record(DataFileId::kSchauerP, 0).I32(6), 45670);
    EXPECT_EQ(list.GetCellText(2, 2), "45.7");
    testsupport::SaveScreenshot(dialog, "schauer_pens.png");
    dialog.EndDialog(ui::IDOK);
  }
}

// The screen a barn button opened, closed as soon as it shows.
std::string RunFromBarnButton(MainMenuDialog& menu, int slot) {
  std::string opened;
  // The zero-delay timer fires inside the modal's event loop. It records the dynamic type of the
  // modal dialog and ends it so OpenBarn returns; if nothing modal opens, the result stays empty.
  QTimer::singleShot(0, [&opened] {
    if (auto* screen = dynamic_cast<ui::Dialog*>(QApplication::activeModalWidget())) {
      opened = typeid(*screen).name();
      screen->EndDialog(ui::IDOK);
    }
  });
  menu.OpenBarn(slot);
  return opened;
}

TEST_F(MakerPenScreensTest, BarnButtonsOpenEachMakersPenScreen) {
  FeedingBarnScreens barns;
  SetBarnScreens(&barns);
  MainMenuDialog menu(app_->files());
  menu.Create();
  const std::pair<int16_t, const char*> kinds[] = {{kBarnFunki, typeid(FunkiPenDialog).name()},
                                                  {kBarnBigDutchman, typeid(BigDutchmanPenDialog).name()},
                                                  {kBarnSchauer, typeid(SchauerPenDialog).name()},
                                                  {kBarnPellon, typeid(PellonPenDialog).name()},
                                                  {kBarnDm6000, typeid(DM6000PenDialog).name()}};
  for (const auto& [kind, screen] : kinds) {
    int slot = -1;
    // Takes the last slot whose kind matches.
    for (int k = 0; k < menu.barn_slots().count(); ++k) {
      if (menu.barn_slots().slot(k).kind == kind) slot = k;
    }
    ASSERT_GE(slot, 0) << kind;
    EXPECT_EQ(RunFromBarnButton(menu, slot), screen) << kind;
  }
  // Cleared while `barns` still lives; unexpected() counts questions that had no prepared answer.
  SetBarnScreens(nullptr);
  EXPECT_EQ(host_.unexpected(), 0);
}

// Each pen barn's screen, opened by a tap on its barn button, shows the
// barn's caption as its title (not the template's "StiData"), and a pen
// opened with Enter shows its detail over the whole list. Opened from the
// sow card on one pen, the screen has the same title.
TEST_F(MakerPenScreensTest, EachPenScreenShowsItsBarnsCaptionAndItsDetailCoversTheListWhole) {
  FeedingBarnScreens barns;
  SetBarnScreens(&barns);
  MainMenuDialog menu(app_->files());
  menu.Create();
  struct Barn {
    int16_t kind;
    std::function<std::unique_ptr<PenScreenDialog>()> single_pen;  // as the sow card opens it
  };
  DataFileSet& files = app_->files();
  const Barn pen_barns[] = {
      {kBarnDm5020, [&] { return std::make_unique<DM5020PenDialog>(files); }},
      {kBarnFunki, [&] { return std::make_unique<FunkiPenDialog>(files); }},
      {kBarnBigDutchman, [&] { return std::make_unique<BigDutchmanPenDialog>(files); }},
      {kBarnSchauer, [&] { return std::make_unique<SchauerPenDialog>(files); }},
      {kBarnPellon, [&] { return std::make_unique<PellonPenDialog>(files); }},
      {kBarnDm6000, [&] { return std::make_unique<DM6000PenDialog>(files); }},
  };
  for (const Barn& barn : pen_barns) {
    SCOPED_TRACE(barn.kind);
    int slot = -1;
    for (int k = 0; k < menu.barn_slots().count(); ++k) {
      if (menu.barn_slots().slot(k).kind == barn.kind) slot = k;
    }
    ASSERT_GE(slot, 0);
    const QString caption = QString::fromStdString(menu.barn_slots().slot(slot).caption);
    ASSERT_FALSE(caption.isEmpty());

    QString title;
    int first_pen = 0;
    bool detail_covers_list = false;
    bool detail_needs_no_bar = false;
    bool closed = false;
    // The callback runs on the next modal PenScreenDialog, which the barn-button click below
    // opens.
    ui::testing::OnNextModal<PenScreenDialog>([&](PenScreenDialog& screen) {
      title = screen.TitleText();
      QApplication::setActiveWindow(&screen);
      ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
      grid::CGridCtrl& list = screen.list_grid();
      first_pen = std::stoi(list.GetCellText(2, 0));
      list.setFocus();
      // Focuses the third column after the fixed ones in the first pen row; Enter there opens the
      // pen's detail.
      list.SetFocusCell(2, list.GetFixedColumnCount() + 2);
      QTest::keyClick(&list, Qt::Key_Return);
      QCoreApplication::processEvents();
      ASSERT_TRUE(screen.IsControlVisible(feeding_ids::kPenDetail));
      const QRect under = list.geometry();
      detail_covers_list = true;
      // Three corners of the list's rectangle, set 2 pixels in, must each show the detail grid or
      // one of its children.
      for (const QPoint corner : {under.topLeft() + QPoint(2, 2), under.topRight() + QPoint(-2, 2),
                                  under.bottomRight() - QPoint(2, 2)}) {
        QWidget* shown = screen.client_area()->childAt(corner);
        detail_covers_list &= shown == &screen.detail_grid() || screen.detail_grid().isAncestorOf(shown);
      }
      // The detail holds its label/value pairs whole: no scroll bar.
      detail_needs_no_bar = !screen.detail_grid().IsHorzBarShown() && !screen.detail_grid().IsVertBarShown();
      // The first OK closes the detail and the second ends the screen.
      for (int press = 0; press < 2; ++press) QTest::mouseClick(&screen.title_bar().ok_button(), Qt::LeftButton);
      closed = screen.ended();
    });
    QTest::mouseClick(menu.GetDlgItem(menu_ids::kBarnIcons[slot]), Qt::LeftButton);
    // Waits up to 10 s until the callback has run and no modal is left.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !title.isEmpty() && QApplication::activeModalWidget() == nullptr; }, 10000));
    EXPECT_TRUE(closed);
    EXPECT_EQ(title, caption);
    EXPECT_TRUE(detail_covers_list);
    EXPECT_TRUE(detail_needs_no_bar);

    // Opens the same barn in sow-card single-pen mode on the first listed pen, to compare its
    // title.
    PenScreenMode = barn.kind == kBarnFunki ? -3 : -1;
    PenScreenPen = first_pen;
    std::unique_ptr<PenScreenDialog> single = barn.single_pen();
    single->Create();
    EXPECT_TRUE(single->model().single_pen());
    EXPECT_EQ(single->TitleText(), caption);
    single->EndDialog(ui::IDOK);
    // Reset inside the loop so the next barn's button opens its list.
    PenScreenMode = 0;
    PenScreenPen = 0;
  }
  SetBarnScreens(nullptr);
  EXPECT_EQ(host_.unexpected(), 0);
}

class NetworkedBarnTest : public SampleHerdFixture {
 protected:
  void SetUp() override {
    SampleHerdFixture::SetUp();
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    ASSERT_TRUE(app_->StartUp());
  }
  std::unique_ptr<HandheldApp> app_;
};

TEST_F(NetworkedBarnTest, TheClimateBarnAndTheStationMenuOpenTheirScreens) {
  auto gateway = testing::PnetGateway::Start();
  ASSERT_TRUE(gateway.ok());
  testing::GatewayGiveUpClock clock(**gateway);
  constexpr int kClimateNode = 5;
  constexpr int kStationNode = 7;
  // Two climate controllers are seeded on node 5 and a station controller of type 4000 on node 7,
  // on the same gateway.
  testing::SeedClimateControllers(**gateway, kClimateNode, 2);
  testing::SeedStationController(**gateway, kStationNode, 4000);
  registry::Registry registry(app_->files().root().RegistryFile());
  FeedNodeSettings node;
  node.FeedNodeAddress = (*gateway)->address();
  node.FeedNodeNumber = kClimateNode;
  // Registry entries under the barn names "Apollo" and "Trans" make both barns networked, each on
  // its own node.
  WriteFeedNodeSettings(registry, "Apollo", node);
  node.FeedNodeNumber = kStationNode;
  WriteFeedNodeSettings(registry, "Trans", node);
  testing::ProcessLinkOnGateway process_link(**gateway);

  FeedingBarnScreens barns;
  SetBarnScreens(&barns);
  MainMenuDialog menu(app_->files());
  menu.Create();
  auto slot_of = [&](const std::string& name) {
    for (int k = 0; k < menu.barn_slots().count(); ++k) {
      if (menu.barn_slots().slot(k).name == name) return k;
    }
    return -1;
  };
  ASSERT_GE(slot_of("Apollo"), 0);
  ASSERT_GE(slot_of("Trans"), 0);
  // The climate barn opens its screen without a menu question.
  EXPECT_EQ(RunFromBarnButton(menu, slot_of("Apollo")), typeid(ClimateDialog).name());
  // Pre-answers the station barn's pop-up menu: item 2 opens the alarms, item 3 the activity
  // screen.
  host_.AnswerMenu(2);  // "Alarmer"
  EXPECT_EQ(RunFromBarnButton(menu, slot_of("Trans")), typeid(StationAlarmDialog).name());
  host_.AnswerMenu(3);  // "Aktivitet"
  EXPECT_EQ(RunFromBarnButton(menu, slot_of("Trans")), typeid(StationActivityDialog).name());
  SetBarnScreens(nullptr);
  EXPECT_EQ(host_.unexpected(), 0);
}

}  // namespace
}  // namespace veltrano::trugo
