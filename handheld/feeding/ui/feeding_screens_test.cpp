// The feeding screens on a sample herd: the DM5020 pen screen, the sows in
// a pen, the network set-up and the barn buttons of the main menu, with a
// picture of each screen in the test output folder.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <bit>

#include <gtest/gtest.h>

#include "handheld/datastore/link_settings.h"
#include "handheld/feeding/pens/dm5020_pen_table.h"
#include "handheld/feeding/ui/card_pen_screens.h"
#include "handheld/feeding/ui/dm5020_pen_dialog.h"
#include "handheld/feeding/ui/feed_net_setup_dialog.h"
#include "handheld/feeding/ui/feeding_barn_screens.h"
#include "handheld/feeding/ui/sows_in_pen_dialog.h"
#include "handheld/feeding/testing/pen_files.h"
#include "handheld/grid/GridTypes.h"
#include "handheld/resources/dialogs/feeding_ids.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/shell/testing/sample_herd_fixture.h"
#include "handheld/sowcard/pen_screens.h"
#include "platform/base/byte_order.h"
#include "testing/pnetgateway/gateway_give_up_clock.h"
#include "testing/pnetgateway/pnet_gateway.h"
#include "testing/pnetgateway/process_link_on_gateway.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

namespace ids = feeding_ids;
using namespace dm5020_pen;

// Pairs each LanguageIndex value with the code that goes into the screenshot name, so a test that
// loops over kLanguages leaves one picture per language.
struct Language {
  int index;
  const char* code;
};
constexpr Language kLanguages[] = {{0, "DK"}, {1, "GB"}};

// Builds a HandheldApp on the sample herd in the fixture's temporary folder and rewrites the
// DM5020 pen file with every pen type. It also resets the global pen-screen mode and pen, so each
// test starts in list mode.
class FeedingScreensTest : public SampleHerdFixture {
 protected:
  void SetUp() override {
    SampleHerdFixture::SetUp();
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    // StartUp must succeed before records_ is built on app_->files(), and FillPens needs records_,
    // so these three steps must stay in this order.
    ASSERT_TRUE(app_->StartUp());
    records_ = std::make_unique<DataFileRecords>(app_->files());
    FillPens();
    // PenScreenMode and PenScreenPen are globals that the pen dialogs read when they are created;
    // a single-pen setting left by another test would open the screen on one pen.
    PenScreenMode = 0;
    PenScreenPen = 0;
  }
  // Restores the language captured when the fixture was constructed and clears the pen globals,
  // because all three outlive the fixture.
  void TearDown() override {
    LanguageIndex = saved_language_;
    PenScreenMode = 0;
    PenScreenPen = 0;
  }

  // The sample herd's pens (101 ...) made into a barn of every pen type.
  void FillPens() { ASSERT_TRUE(pen_files::MakeEveryDm5020PenType(*records_).ok()); }
  // Reads the record again from the file on each call, sized by the file's record size, so an
  // assertion sees only what a dialog actually wrote; a failed read is reported but the record is
  // still returned.
  PenRecord Pen(int index) {
    PenRecord r(static_cast<size_t>(records_->RecordSize(DataFileId::kStiData)));
    EXPECT_TRUE(records_->ReadRecord(DataFileId::kStiData, index, r.bytes()).ok());
    return r;
  }
  // Sends the same WM_COMMAND/IDOK a button press would, so the dialog's own OK handling runs. On
  // the pen screen, the first press with the detail open stores the pen and hides the detail; a
  // second press closes the dialog.
  static void PressOk(ui::Dialog& dialog) { dialog.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0); }

  std::unique_ptr<HandheldApp> app_;
  std::unique_ptr<DataFileRecords> records_;
  // Initialised at construction, before any test changes LanguageIndex, so TearDown can put back
  // the language the program had.
  int saved_language_ = LanguageIndex;
};

TEST_F(FeedingScreensTest, PenScreenListsThePensAndStoresADetailEditWhenItCloses) {
  for (const Language& language : kLanguages) {
    LanguageIndex = language.index;
    DM5020PenDialog dialog(app_->files());
    dialog.SetNames("DM5020", "Stald 1");
    dialog.Create();
    grid::CGridCtrl& list = dialog.list_grid();
    // 24 pens plus two header rows, so the first pen is grid row 2.
    ASSERT_EQ(list.GetRowCount(), 24 + 2);
    EXPECT_EQ(list.GetCellText(2, 0), "101");
    EXPECT_EQ(list.GetCellText(1, 2), "-999");
    EXPECT_EQ(dialog.Combo(ids::kPenView)->count(), 4);
    // The detail grid stays hidden until a pen is activated.
    EXPECT_FALSE(dialog.IsControlVisible(ids::kPenDetail));
    testsupport::SaveScreenshot(dialog, std::string("dm5020_pens_") + language.code + ".png");

    // Pen 101 (NORM): its detail; "Afv" is detail row 6, column 1.
    dialog.OnListActivate(2, 3);
    ASSERT_TRUE(dialog.IsControlVisible(ids::kPenDetail));
    grid::CGridCtrl& detail = dialog.detail_grid();
    EXPECT_EQ(detail.GetRowCount(), 9);  // 50-byte records
    EXPECT_EQ(detail.GetCellText(0, 1), "101");
    EXPECT_EQ(detail.GetCellText(0, 3), "NORM");
    testsupport::SaveScreenshot(dialog, std::string("dm5020_pen_detail_") + language.code + ".png");
    // The edit only goes into the dialog's buffer: the file still holds -2 until OK is pressed.
    detail.SetCellText(6, 1, "-9");
    dialog.OnDetailEndEdit(6, 1);
    EXPECT_EQ(Pen(0).I16(24), -2);  // not yet written
    PressOk(dialog);
    // After OK the value is written and the field's change bit appears in change word 2.
    EXPECT_EQ(Pen(0).I16(24), -9);
    EXPECT_EQ(Pen(0).ChangeBits(2), 0x0020u);
    EXPECT_FALSE(dialog.IsControlVisible(ids::kPenDetail));
    // The list row is refreshed from the stored record, so the edit shows in the list once the
    // detail closes.
    EXPECT_EQ(list.GetCellText(2, 6), "-9");
    PressOk(dialog);
    EXPECT_EQ(dialog.dialog_result(), ui::IDOK);
    // Rewrites the pen file so the next language pass finds -2 again; without this the check
    // before OK would fail on the second pass.
    FillPens();
  }
}

TEST_F(FeedingScreensTest, PenScreenViewsAndTheHalvesGrid) {
  // Sets the flag value that the network set-up stores when its pen-halves box is checked, which
  // turns on halves mode for this dialog.
  ASSERT_TRUE(app_->files().settings_file().WriteDisplayFlags(0x02).ok());
  DM5020PenDialog dialog(app_->files());
  dialog.Create();
  dialog.Combo(ids::kPenView)->setCurrentIndex(2);  // "MAN"
  dialog.OnViewChange();
  // Three MAN pens plus the two header rows.
  EXPECT_EQ(dialog.list_grid().GetRowCount(), 3 + 2);
  dialog.Combo(ids::kPenView)->setCurrentIndex(1);  // "NORM"
  dialog.OnViewChange();
  // Pen 101 is a NORM pen with status 1: "Stk." (column 1) opens the halves.
  dialog.OnListActivate(2, 1);
  ASSERT_TRUE(dialog.IsControlVisible(ids::kPenSubGrid));
  EXPECT_EQ(dialog.sub_grid().GetCellText(1, 1), "10");
  testsupport::SaveScreenshot(dialog, "dm5020_pen_halves_DK.png");
  // Row 3 of the halves grid is the B count. After OK the list's "Stk." shows the sum of both
  // halves: 10 + 5 = 15.
  dialog.sub_grid().SetCellText(3, 1, "5");
  dialog.OnSubGridEndEdit(3, 1);
  PressOk(dialog);
  EXPECT_EQ(Pen(0).U8(kCountB), 5);
  EXPECT_EQ(dialog.list_grid().GetCellText(2, 1), "15");
}

// The halves grid, opened by Enter on "Stk." of a NORM pen in halves mode,
// holds its four rows and three columns whole: no scroll bar, every cell
// inside its window, both weights and row B in view.
TEST_F(FeedingScreensTest, HalvesGridShowsBothHalvesWhole) {
  // Writes pen 101's halves (10 and 30 head at 100.0 and 120.0) to the file before the dialog is
  // created, so the list reads them; "Stk." then shows 10 + 30 = 40.
  ASSERT_TRUE(app_->files().settings_file().WriteDisplayFlags(0x02).ok());
  PenRecord pen = Pen(0);
  pen.SetU8(kStatus, 1);
  pen.SetU8(kCountA, 10);
  pen.SetF32(kWeightA, 100.0f);
  pen.SetU8(kCountB, 30);
  pen.SetF32(kWeightB, 120.0f);
  ASSERT_TRUE(records_->WriteRecord(DataFileId::kStiData, 0, pen.bytes()).ok());
  DM5020PenDialog dialog(app_->files());
  dialog.Create();
  // Key clicks reach the grid only when its window is active.
  QApplication::setActiveWindow(&dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  grid::CGridCtrl& list = dialog.list_grid();
  ASSERT_EQ(list.GetCellText(2, 0), "101");
  EXPECT_EQ(list.GetCellText(2, 3), "40");
  list.setFocus();
  // In the default view "Stk." is column 3, not the column 1 that the NORM view uses.
  list.SetFocusCell(2, 3);  // "Stk."
  QTest::keyClick(&list, Qt::Key_Return);
  QCoreApplication::processEvents();  // the character Enter types is posted
  ASSERT_TRUE(dialog.IsControlVisible(ids::kPenSubGrid));
  grid::CGridCtrl& halves = dialog.sub_grid();
  testsupport::SaveScreenshot(dialog, "dm5020_pen_halves_whole.png");
  ASSERT_EQ(halves.GetRowCount(), 4);
  ASSERT_EQ(halves.GetColumnCount(), 3);
  EXPECT_EQ(halves.GetCellText(1, 2), "100.0");
  EXPECT_EQ(halves.GetCellText(3, 2), "120.0");
  // Checks the Qt scroll-bar widgets and the grid's own bar flags, since either could show a bar.
  for (QScrollBar* bar : halves.findChildren<QScrollBar*>()) EXPECT_FALSE(bar->isVisibleTo(&halves));
  EXPECT_FALSE(halves.IsHorzBarShown());
  EXPECT_FALSE(halves.IsVertBarShown());
  // Each cell's right and bottom edge must lie strictly inside the client rectangle, so no cell is
  // clipped.
  const grid::GridRect client = halves.GetClientRect();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      grid::GridRect cell;
      ASSERT_TRUE(halves.GetCellBounds(r, c, &cell)) << r << ", " << c;
      EXPECT_LT(cell.right, client.right) << r << ", " << c;
      EXPECT_LT(cell.bottom, client.bottom) << r << ", " << c;
    }
  }
}

TEST_F(FeedingScreensTest, SinglePenModeOpensThePenOrFallsBackToTheList) {
  // A negative mode with a pen number makes the dialog open straight on that pen's detail, with
  // the list hidden.
  PenScreenMode = -3;
  PenScreenPen = 104;
  {
    DM5020PenDialog dialog(app_->files());
    dialog.Create();
    EXPECT_TRUE(dialog.IsControlVisible(ids::kPenDetail));
    EXPECT_FALSE(dialog.IsControlVisible(ids::kPenList));
    EXPECT_EQ(dialog.detail_grid().GetCellText(0, 1), "104");
    testsupport::SaveScreenshot(dialog, "dm5020_single_pen_DK.png");
    PressOk(dialog);
    EXPECT_EQ(dialog.dialog_result(), ui::IDOK);
  }
  // Pen 999 is not in the file, so the dialog falls back to the full list (24 pens + 2 = 26 rows)
  // in view 0.
  PenScreenPen = 999;
  DM5020PenDialog missing(app_->files());
  missing.Create();
  EXPECT_FALSE(missing.IsControlVisible(ids::kPenDetail));
  EXPECT_EQ(missing.list_grid().GetRowCount(), 26);
  EXPECT_EQ(missing.model().view(), 0);
}

// The sow card's pen screens: the DM5020 one from her feeding rows opens on
// her pen; the maker pen screens follow the herd's pen files.
TEST_F(FeedingScreensTest, TheSowCardOpensThePenScreensOnTheSowsPen) {
  // Installs the pen screens the sow card uses, which RunSowPenScreen and RunPenScreenFor reach.
  InstallCardPenScreens();
  std::string seen;
  // RunSowPenScreen blocks in a modal loop. A 20 ms timer watches for the DM5020 pen dialog,
  // records the pen its detail shows and ends it, so the call returns.
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (auto* pens = dynamic_cast<DM5020PenDialog*>(QApplication::activeModalWidget())) {
      seen = pens->detail_grid().GetCellText(0, 1);
      pens->EndDialog(ui::IDOK);
    }
  });
  watcher.start(20);
  PenScreenMode = -3;
  PenScreenPen = 104;
  EXPECT_TRUE(RunSowPenScreen(kDm5020SowPens, nullptr));
  EXPECT_EQ(seen, "104");
  // The sample herd has DM5020 pen files only: no maker pen screen fits.
  EXPECT_FALSE(RunPenScreenFor(app_->files().flags().PenFiles, 104, nullptr));
  watcher.stop();
}

TEST_F(FeedingScreensTest, SowsInPenListsTheSowsOfThePen) {
  // The first sow with a pen in "SoData.dat".
  int pen = -1;
  // Scans up to 200 sow records for the first whose little-endian 16-bit value at byte 10 is at
  // least 1; that value is taken as her pen.
  for (int n = 0; n < 200 && pen < 1; ++n) {
    uint8_t record[24];
    ASSERT_TRUE(records_->ReadRecord(DataFileId::kSoData, n, record).ok());
    pen = LoadLe16(record + 10);
  }
  ASSERT_GT(pen, 100);
  // SowsInPenDialog lists the sows of the pen held in PenScreenPen.
  PenScreenPen = pen;
  for (const Language& language : kLanguages) {
    LanguageIndex = language.index;
    SowsInPenDialog dialog(app_->files());
    dialog.Create();
    ASSERT_FALSE(dialog.listed().empty());
    EXPECT_EQ(dialog.List(ids::kSowList)->count(), static_cast<int>(dialog.listed().size()));
    for (const SowInPen& sow : dialog.listed()) {
      // Each listed entry's table_index must point at the sow with the same number in the sow
      // table.
      EXPECT_EQ(std::string(app_->files().sow_table().at(sow.table_index).number()), sow.number);
    }
    EXPECT_TRUE(dialog.GetDlgItemText(ids::kSowListCaption).endsWith(QString::number(pen)));
    testsupport::SaveScreenshot(dialog, std::string("sows_in_pen_") + language.code + ".png");
  }
  // Choosing a sow opens her card.
  std::vector<int> opened;
  // Replaces opening the sow card with a recorder of CardSowIndex, which the dialog sets before
  // running the card.
  SetSowCardRunner([&opened](QWidget*) {
    opened.push_back(CardSowIndex);
    return ui::IDOK;
  });
  SowsInPenDialog dialog(app_->files());
  dialog.Create();
  // Selecting a row is enough to open that sow's card.
  dialog.List(ids::kSowList)->setCurrentRow(0);
  // Put back before the assertions so a failure cannot leave the recorder installed.
  SetSowCardRunner(nullptr);
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened[0], dialog.listed()[0].table_index);
}

TEST_F(FeedingScreensTest, NetworkSetUpShowsWhatTheBarnTypeUses) {
  for (const Language& language : kLanguages) {
    LanguageIndex = language.index;
    FeedNetSetupDialog stations(app_->files());
    // Mode 4000 gives a transponder-station barn: it shows the current limit (default "1.0") but
    // not the bold-font option.
    stations.SetMode(4000, "Trans");
    stations.Create();
    EXPECT_TRUE(stations.IsControlVisible(ids::kCurrentLimit));
    EXPECT_FALSE(stations.IsControlVisible(ids::kBoldFont));
    EXPECT_EQ(stations.GetDlgItemText(ids::kCurrentLimit), "1.0");
    testsupport::SaveScreenshot(stations, std::string("feed_net_setup_trans_") + language.code + ".png");
    FeedNetSetupDialog pens(app_->files());
    // Mode 5020 gives a DM5020 barn: it shows pen halves instead of the current limit.
    pens.SetMode(5020, "DM5020");
    pens.Create();
    EXPECT_FALSE(pens.IsControlVisible(ids::kCurrentLimit));
    EXPECT_TRUE(pens.IsControlVisible(ids::kPenHalves));
    testsupport::SaveScreenshot(pens, std::string("feed_net_setup_dm5020_") + language.code + ".png");
  }
  // OK stores the options of a DM5020 barn.
  FeedNetSetupDialog pens(app_->files());
  pens.SetMode(5020, "DM5020");
  pens.Create();
  // Checking pen halves and pressing OK leaves 0x02 in the low two bits of DisplayFlags.
  pens.CheckDlgButton(ids::kPenHalves, 1);
  PressOk(pens);
  EXPECT_EQ(app_->files().settings().DisplayFlags & 0x03, 0x02);
}

TEST_F(FeedingScreensTest, OpdatereFromTheBarnButtonReachesTheController) {
  auto gateway = testing::PnetGateway::Start();
  ASSERT_TRUE(gateway.ok());
  testing::GatewayGiveUpClock clock(**gateway);
  constexpr int kNode = 3;
  (*gateway)->SetRegister(kNode, 1, {0x13, 0x9C});
  (*gateway)->EmulateSowList(kNode);
  // The controller's pen types, at slot pen - 1.
  std::vector<uint8_t> types(125 * 16, 0);
  // The controller table has 16-byte entries. Pen 101 + k uses entry 100 + k, and byte 2 of that
  // entry is given the pen's status from the file, so the controller's types match the file's.
  for (int k = 0; k < 24; ++k) types[static_cast<size_t>(100 + k) * 16 + 2] = Pen(k).U8(kStatus);
  (*gateway)->SetRegister(kNode, 1392, types);
  // A registry entry under the barn name "DM5020", pointing at the gateway and node 3, is what
  // makes that barn networked.
  registry::Registry registry(app_->files().root().RegistryFile());
  FeedNodeSettings node;
  node.FeedNodeAddress = (*gateway)->address();
  node.FeedNodeNumber = kNode;
  WriteFeedNodeSettings(registry, "DM5020", node);
  testing::ProcessLinkOnGateway process_link(**gateway);

  // Marks record 5 (pen 106) as changed so that "Opdatere" must send it; the test later expects
  // its change bits cleared.
  PenRecord changed = Pen(5);
  changed.SetChangeBits(2, 0x0004);
  ASSERT_TRUE(records_->WriteRecord(DataFileId::kStiData, 5, changed.bytes()).ok());

  FeedingBarnScreens barns;
  // The menu calls the installed screens; the pointer must be cleared before `barns` goes out of
  // scope.
  SetBarnScreens(&barns);
  MainMenuDialog menu(app_->files());
  menu.Create();
  ASSERT_EQ(menu.barn_slots().slot(0).name, "DM5020");
  // Answers the barn's pop-up menu in advance with item 4.
  host_.AnswerMenu(4);  // "Opdatere"
  menu.OpenBarn(0);
  // A transponder barn without node settings opens nothing.
  menu.OpenBarn(1);
  SetBarnScreens(nullptr);

  // Exactly one question was asked: the barn in slot 1 has no node settings, so it asked nothing.
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].menu_ids, (std::vector<int>{1, 4, 2, 3}));
  EXPECT_EQ(host_.unexpected(), 0);
  EXPECT_EQ(Pen(5).ChangeBits(2), 0u);
  EXPECT_FALSE(menu.progress()->isVisible());
  // Pen 106's entry is number 105. Its big-endian float at byte 6 must equal the file's weight of
  // half A, which shows the update sent the changed pen.
  const auto weight = (*gateway)->Register(kNode, 1392);
  ASSERT_GE(weight.size(), 105u * 16 + 10);
  EXPECT_EQ(std::bit_cast<float>(LoadBeU32(weight.data() + 105 * 16 + 6)), Pen(5).F32(kWeightA));
}

}  // namespace
}  // namespace veltrano::trugo
