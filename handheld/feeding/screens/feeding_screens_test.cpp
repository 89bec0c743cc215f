// The feeding screens of the networked barns on the gateway simulator's
// sample controllers, offscreen, with a picture of each in the test output
// folder.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/datastore/big_endian.h"
#include "handheld/feeding/screens/climate_dialog.h"
#include "handheld/feeding/screens/controller_alarm_dialog.h"
#include "handheld/feeding/screens/controller_screen_dialog.h"
#include "handheld/feeding/screens/station_activity_dialog.h"
#include "handheld/feeding/screens/station_alarm_dialog.h"
#include "handheld/feeding/screens/station_monitor_dialog.h"
#include "handheld/feeding/screens/station_picture.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "handheld/resources/texts/language.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "testing/pnetgateway/controller_samples.h"
#include "testing/pnetgateway/gateway_link.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

namespace fs = std::filesystem;
namespace ids = feeding_ids;
using ::testing::ElementsAre;
using veltrano::testing::GatewayLink;

// Node number used by the bench gateway, by node_ and by every register lookup below; the climate
// test also reaches the next controller through kNode + 1.
constexpr uint8_t kNode = 31;


// A 24-bit station picture of `width` x `height` whose bottom row starts
// with the three signal colours.
void WriteStationPicture(const fs::path& file, int width, int height) {
  // A 24-bit RGB image; the monitor test's picture-info message expects BitsPixel=24 for this
  // file.
  QImage image(width, height, QImage::Format_RGB888);
  // The background colour; wherever a mark is left out, the tests expect this colour back (for
  // example bit 22 at (174, 24)).
  image.fill(QColor(250, 250, 240));
  // Grey vertical lines every 40 px from x = 20, inset 10 px from the top and bottom. At width 205
  // they fall at x = 20, 60, 100, 140 and 180.
  for (int x = 20; x < width - 20; x += 40) {
    for (int y = 10; y < height - 10; ++y) image.setPixelColor(x, y, QColor(90, 90, 90));
  }
  // Pixels 0, 1 and 2 of the bottom row carry signal colours 1, 2 and 3; the monitor tests expect
  // the marks in exactly these colours.
  image.setPixelColor(0, height - 1, QColor(0, 200, 0));
  image.setPixelColor(1, height - 1, QColor(240, 200, 0));
  image.setPixelColor(2, height - 1, QColor(220, 0, 0));
  // ASSERT_TRUE inside a void helper returns only from the helper, so a failed save lets the
  // calling test carry on.
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
}

// Every test gets a gateway bench on kNode, a ControllerNode over its link, a scripted UI host
// answering message boxes, a temporary folder and the texts at index 0.
class FeedingScreensTest : public ::testing::Test {
 protected:
  // bench_ is declared before node_, so it is built first and node_ can take bench_.link();
  // reversing the member order would hand node_ an unbuilt link.
  FeedingScreensTest() : bench_(kNode), node_(bench_.link(), kNode) {
    ui::TestApplication();
    // Runs after saved_language_ has already captured the previous index.
    LanguageIndex = 0;  // the Danish texts
  }
  // Restores the language so later tests in the same process see the texts they started with.
  ~FeedingScreensTest() override { LanguageIndex = saved_language_; }

  // The kind goes first and the barn second: "Trans" appears in the no-connection message and
  // "Stald 3" in the title.
  BarnScreenNames Names(const char* kind) const { return {kind, "Stald 3"}; }
  // Builds the notify a grid or hold picture sends with GRIDN_ACTIVATE; callers overwrite code for
  // a picture hold or for the start and end of an edit.
  grid::GridNotify Activate(int id, int row, int column) const {
    grid::GridNotify n;
    n.idFrom = static_cast<uintptr_t>(id);
    n.code = grid::GRIDN_ACTIVATE;
    n.iRow = row;
    n.iColumn = column;
    return n;
  }

  // Declared first among the members, so it is initialised before the constructor body overwrites
  // LanguageIndex.
  int saved_language_ = LanguageIndex;
  ui::ScriptedUiHost host_;
  testsupport::TempDir temp_;
  GatewayLink bench_;
  // Destroyed before bench_, since members are destroyed in reverse order, so the node never
  // outlives the link it uses.
  ControllerNode node_;
};

TEST_F(FeedingScreensTest, StationActivityShowsTheStationsStateAndResetsAFault) {
  veltrano::testing::SeedStationController(bench_.gateway(), kNode, 4000);
  StationTextCache cache;
  std::vector<std::string> opened;
  StationActivityDialog screen(node_, cache, Names("Trans"), [&](const std::string& sow) {
    opened.push_back(sow);
    return true;
  });
  // Create runs OnInitDialog, which opens the activity, fills the labels and the station combo and
  // arms the first 100 ms tick.
  screen.Create();
  // The screen ends itself only when the activity fails to open.
  ASSERT_FALSE(screen.ended());
  // The labels come from controller label texts 4 and 5 in the language chosen by the fixture.
  EXPECT_EQ(screen.GetDlgItemText(ids::kStationLabel), "Station");
  EXPECT_EQ(screen.GetDlgItemText(ids::kFirstFieldLabel), "So nr.");
  EXPECT_EQ(screen.Combo(ids::kStationCombo)->count(), 4);
  // Runs a refresh now instead of waiting for the timer; RefreshNow kills and rearms the timer, so
  // no second refresh is left pending.
  screen.RefreshNow();
  EXPECT_TRUE(screen.IsControlVisible(ids::kSowPicture));
  EXPECT_FALSE(screen.IsControlVisible(ids::kMinutesEmpty));
  EXPECT_EQ(screen.GetDlgItemText(ids::kSowNumber), "1234");
  EXPECT_EQ(screen.GetDlgItemText(ids::kRest), "2.00");
  testsupport::SaveScreenshot(screen, "station_activity.png");

  // The gesture path posts a message before notifying; the test sends the notify straight to the
  // screen as WM_NOTIFY, with the control id as wParam and the header pointer as lParam.
  grid::GridNotify hold = Activate(ids::kSowPicture, 0, 0);
  hold.code = kPictureHoldCode;
  screen.SendMessage(ui::WM_NOTIFY, ids::kSowPicture, reinterpret_cast<ui::LPARAM>(&hold));
  // The opener receives the text of the sow number field, "1234".
  EXPECT_THAT(opened, ElementsAre("1234"));

  screen.Combo(ids::kStationCombo)->setCurrentIndex(2);
  // WM_COMMAND carries the control id in the low 16 bits of wParam and the notification code in
  // the high 16 bits, so the selection change is packed by hand.
  screen.SendMessage(ui::WM_COMMAND, ids::kStationCombo | (ui::CBN_SELCHANGE << 16), 0);
  // ChooseStation only arms a 5 ms tick; RefreshNow shows the third station at once.
  screen.RefreshNow();
  EXPECT_TRUE(screen.IsControlVisible(ids::kFaultPicture));
  // The expected status keeps its leading and trailing spaces as they are shown.
  EXPECT_EQ(screen.GetDlgItemText(ids::kStatusText), "  Fejl 14 ");
  // The same header is reused for the fault picture; its code is still kPictureHoldCode.
  hold.idFrom = ids::kFaultPicture;
  screen.SendMessage(ui::WM_NOTIFY, ids::kFaultPicture, reinterpret_cast<ui::LPARAM>(&hold));
  // The reset the fault picture's hold sends shows up as bytes 0 and 3 in register 214 of the
  // node.
  EXPECT_THAT(bench_.gateway().Register(kNode, 214), ElementsAre(0, 3));
  testsupport::SaveScreenshot(screen, "station_activity_fault.png");
  screen.EndDialog(ui::IDOK);
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(FeedingScreensTest, StationActivityWithoutAControllerSaysSoAndCloses) {
  // Queued before Create, because the no-connection message box comes up inside OnInitDialog.
  host_.AnswerMessageBox(ui::IDOK);
  StationTextCache cache;
  feednet::FeedNetLink idle;  // no worker: every request fails at once
  // The dialog copies the temporary node, but `idle` itself must outlive the screen.
  StationActivityDialog screen(ControllerNode(idle, kNode), cache, Names("Trans"), nullptr);
  screen.Create();
  // OnInitDialog reported no connection and then called EndDialog(IDCANCEL).
  EXPECT_TRUE(screen.ended());
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].text, "Ingen forbindelse til: Trans");
}

TEST_F(FeedingScreensTest, StationMonitorDrawsTheSignalsAndSendsTaps) {
  WriteStationPicture(temp_.path() / kStationPictureName, 205, 172);
  // The folder is set on the class, so it holds for every monitor built afterwards in this
  // process.
  StationMonitorDialog::SetPictureFolder(temp_.path());
  // Bits 16, 6 and 7 give 0x000100C0. Written low byte first, that is C0 00 01 00, followed by
  // mode 2, which shown_mode() reads back.
  const uint32_t signal_bits = (1u << 16) | (1u << 6) | (1u << 7);
  const uint8_t record[] = {static_cast<uint8_t>(signal_bits), static_cast<uint8_t>(signal_bits >> 8),
                            static_cast<uint8_t>(signal_bits >> 16), static_cast<uint8_t>(signal_bits >> 24), 2};
  bench_.gateway().SetRegisterBytes(kNode, kMonitorRegister, 20, record);
  StationMonitorDialog screen(node_, 1, Names("Trans"));
  screen.Create();
  screen.RefreshNow();
  EXPECT_EQ(screen.shown_mode(), 2);
  EXPECT_EQ(screen.Combo(ids::kModeCombo)->currentIndex(), 2);
  const QImage shown = screen.picture().pixmap().toImage();
  // The same size as the file, so the picture is shown unscaled.
  ASSERT_EQ(shown.size(), QSize(205, 172));
  EXPECT_EQ(shown.pixelColor(106, 24), QColor(0, 200, 0));   // bit 16, colour 1
  EXPECT_EQ(shown.pixelColor(39, 98), QColor(240, 200, 0));  // bit 6, colour 2
  EXPECT_EQ(shown.pixelColor(59, 109), QColor(220, 0, 0));   // bit 7, colour 3
  EXPECT_EQ(shown.pixelColor(174, 24), QColor(250, 250, 240));  // bit 22 is clear
  testsupport::SaveScreenshot(screen, "station_monitor.png");

  // Hold sends the notify synchronously, so the command is in the register as soon as the call
  // returns.
  screen.picture().Hold(QPoint(130, 180));
  EXPECT_THAT(bench_.gateway().Register(kNode, kMonitorCommandRegister), ElementsAre(1, 26));
  screen.Combo(ids::kModeCombo)->setCurrentIndex(3);
  screen.SendMessage(ui::WM_COMMAND, ids::kModeCombo | (ui::CBN_SELCHANGE << 16), 0);
  // Choosing mode 3 writes bytes 1 and 13 to the same command register as a tap.
  EXPECT_THAT(bench_.gateway().Register(kNode, kMonitorCommandRegister), ElementsAre(1, 13));
  // Queued before the tap that brings up the picture-info message.
  host_.AnswerMessageBox(ui::IDOK);
  screen.picture().Hold(QPoint(5, 5));
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].text, "BitsPixel=24, pixels=2");
  screen.EndDialog(ui::IDOK);
}

TEST_F(FeedingScreensTest, StationMonitorModeIsChosenOnTheCommandBar) {
  WriteStationPicture(temp_.path() / kStationPictureName, 205, 172);
  StationMonitorDialog::SetPictureFolder(temp_.path());
  StationMonitorDialog screen(node_, 1, Names("Trans"));
  screen.Create();
  // The window must be active for the mouse click and the keys to reach the combo and its popup.
  QApplication::setActiveWindow(&screen);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
  screen.RefreshNow();
  // No monitor record was seeded here, so the mode starts at 0.
  ASSERT_EQ(screen.shown_mode(), 0);
  EXPECT_EQ(screen.TitleText(), "Stald 3");

  // The user taps where the mode shows on the bar: the combo is there, not
  // under the bar, and opens its list; "Mode 3" is chosen with the keys.
  QComboBox* modes = screen.Combo(ids::kModeCombo);
  const QPoint centre = modes->geometry().center();
  QWidget* tapped = screen.client_area()->childAt(centre);
  ASSERT_TRUE(tapped == modes || modes->isAncestorOf(tapped));
  EXPECT_EQ(modes->geometry().top(), 2);  // on the 24-pixel bar, beside "Stop"
  EXPECT_LE(modes->geometry().bottom(), 23);
  // The tap point is mapped from client-area coordinates into the tapped widget's own coordinates.
  QTest::mouseClick(tapped, Qt::LeftButton, {}, tapped->mapFrom(screen.client_area(), centre));
  // The popup opens asynchronously, so the test waits up to 5 s for its view to show.
  ASSERT_TRUE(QTest::qWaitFor([modes] { return modes->view()->isVisible(); }, 5000));
  // Three Down keys move from index 0 to index 3, and Return commits the choice.
  for (int k = 0; k < 3; ++k) QTest::keyClick(modes->view(), Qt::Key_Down);
  QTest::keyClick(modes->view(), Qt::Key_Return);
  EXPECT_EQ(modes->currentText(), "Mode 3");
  // Choosing through the real combo writes the same bytes 1 and 13 as the hand-sent selection
  // change in the previous test.
  EXPECT_THAT(bench_.gateway().Register(kNode, kMonitorCommandRegister), ElementsAre(1, 13));
  screen.EndDialog(ui::IDOK);
}

TEST_F(FeedingScreensTest, StationPicturesThatCannotCarryTheMarks) {
  // Too small: the picture is shown, the marks beyond it are left out.
  WriteStationPicture(temp_.path() / "small.bmp", 120, 60);
  const StationPicture small = LoadStationPicture(temp_.path() / "small.bmp");
  ASSERT_FALSE(small.image.isNull());
  // With all 32 bits set, every mark that fits inside the picture is drawn.
  const QImage drawn = DrawMonitorPicture(small, 0xFFFFFFFF);
  // The picture keeps its own size and is not enlarged to the 205 x 172 canvas.
  EXPECT_EQ(drawn.size(), QSize(120, 60));
  EXPECT_EQ(drawn.pixelColor(106, 24), QColor(0, 200, 0));    // bit 16 fits
  EXPECT_EQ(drawn.pixelColor(117, 55), QColor(250, 250, 240));  // nothing past the edge

  // Missing, or a header that lies about its size: the plain canvas.
  EXPECT_EQ(LoadStationPicture(temp_.path() / "none.bmp").image.size(), QSize(205, 172));
  // A 14-byte BMP file header followed by a 40-byte info header. Width sits at offset 18, height
  // at 22 and bits per pixel at 28, all little-endian.
  std::vector<uint8_t> header(54, 0);
  header[0] = 'B';
  header[1] = 'M';
  header[14] = 40;
  header[18] = 205;  // width, little-endian
  header[22] = 0x00;
  header[23] = 0x00;
  header[24] = 0x00;
  header[25] = 0x80;  // height INT32_MIN
  header[28] = 24;
  // Only the header is written, with no pixel data after it.
  std::ofstream(temp_.path() / "bad.bmp", std::ios::binary).write(reinterpret_cast<const char*>(header.data()), 54);
  // Parsing accepts the header: the height is read as a signed 32-bit value into an int64_t, so
  // INT32_MIN comes back unchanged.
  const std::optional<BmpHeader> parsed = ParseBmpHeader(header.data(), header.size());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->height, int64_t{INT32_MIN});
  // The loader falls back to the same 205 x 172 canvas it uses for a missing file.
  EXPECT_EQ(LoadStationPicture(temp_.path() / "bad.bmp").image.size(), QSize(205, 172));
}

TEST_F(FeedingScreensTest, StationAlarmListShowsAndAcknowledges) {
  veltrano::testing::SeedStationController(bench_.gateway(), kNode, 410);
  StationTextCache cache;
  StationAlarmDialog screen(node_, cache, Names("Trans"));
  screen.Create();
  grid::CGridCtrl& g = screen.alarm_grid();
  // A header row plus one row per alarm gives three alarms.
  ASSERT_EQ(g.GetRowCount(), 4);
  // Column 0 is 22 px, not 18 px, so the seeded controller is not kStationType4000.
  EXPECT_EQ(g.GetColumnWidth(0), 22);
  EXPECT_EQ(g.GetCellText(0, 4), "Alarm");
  EXPECT_EQ(g.GetCellText(1, 4), "15 Fejl 4 350  Fejl 25 ");
  // Current alarms are light red; row 2 is grey, so that alarm is not current.
  EXPECT_EQ(g.GetCellBackColour(1, 1), grid::Rgb(255, 191, 191));
  EXPECT_EQ(g.GetCellBackColour(2, 1), grid::Rgb(191, 191, 191));
  testsupport::SaveScreenshot(screen, "station_alarms.png");

  grid::GridNotify hold = Activate(ids::kGrid, 2, 1);
  screen.SendMessage(ui::WM_NOTIFY, ids::kGrid, reinterpret_cast<ui::LPARAM>(&hold));
  // Activating grid row 2 acknowledges its alarm, which the controller sees as bytes FF FE in
  // register 512.
  EXPECT_THAT(bench_.gateway().Register(kNode, 512), ElementsAre(0xFF, 0xFE));

  // The controller's data is changed so that the next refresh reports four alarms; the grid grows
  // to 5 rows and the new row 4 is filled.
  veltrano::testing::PutInt16(bench_.gateway(), kNode, 396, 0, 4);
  veltrano::testing::PutByte(bench_.gateway(), kNode, 395, 34, 33);
  screen.RefreshNow();
  ASSERT_EQ(g.GetRowCount(), 5);
  EXPECT_EQ(g.GetCellText(4, 0), "4");
  screen.EndDialog(ui::IDOK);
}

TEST_F(FeedingScreensTest, ControllerAlarmListShowsTallRowsAndAcknowledges) {
  veltrano::testing::SeedDm5020Alarms(bench_.gateway(), kNode);
  ControllerAlarmDialog screen(node_, Names("DM5020"));
  screen.Create();
  grid::CGridCtrl& g = screen.alarm_grid();
  ASSERT_EQ(g.GetRowCount(), 20);
  EXPECT_EQ(g.GetCellText(0, 3), "Blander 1 tom");
  // A tall row is 31 px, while a single-line row is 17 px.
  EXPECT_EQ(g.GetRowHeight(2), 31);
  EXPECT_EQ(g.GetRowHeight(1), 17);
  EXPECT_NE(g.GetCellFormat(2, 3) & grid::fmt::kWordBreak, 0u);  // a tall row wraps its text
  EXPECT_NE(g.GetCellFormat(1, 3) & grid::fmt::kSingleLine, 0u);
  EXPECT_NE(g.GetCellState(1, 2) & grid::state::kReadOnly, 0u);
  // Focus starts on row 0.
  EXPECT_EQ(g.GetFocusCell().row, 0);
  testsupport::SaveScreenshot(screen, "controller_alarms.png");

  // With focus on row 2, the stop command writes the 132-byte acknowledge register.
  g.SetFocusCell(2, 1);
  screen.SendMessage(ui::WM_COMMAND, ids::kCommandStop, 0);
  EXPECT_EQ(bench_.gateway().Register(kNode, kControllerAlarmAcknowledge).size(), 132u);
  screen.SendMessage(ui::WM_COMMAND, ids::kCommandAlarmReset, 0);
  // Alarm reset writes a single byte, 1.
  EXPECT_THAT(bench_.gateway().Register(kNode, kControllerAlarmReset), ElementsAre(1));
  screen.EndDialog(ui::IDOK);
}

// How far right of its cell's left edge the first dark (text) pixel of a
// cell is drawn, on the grid as the user sees it; -1 when the cell shows
// no text.
int TextIndentInCell(grid::CGridCtrl& g, int row, int col) {
  grid::GridRect cell;
  // A cell that has no bounds counts as showing no text.
  if (!g.GetCellBounds(row, col, &cell)) return -1;
  // The grab includes the grid's frame, which the cell bounds leave out, so kGridEdge is added to
  // every pixel looked up.
  const QImage shown = g.grab().toImage();
  for (int x = cell.left; x < cell.right; ++x) {
    // Two pixels are skipped at the top and bottom so the cell's border lines are not taken for
    // text.
    for (int y = cell.top + 2; y < cell.bottom - 2; ++y) {
      // The scan runs column by column from the left, so the first dark pixel (grey below 100)
      // gives the smallest indent.
      if (qGray(shown.pixel(x + grid::kGridEdge, y + grid::kGridEdge)) < 100) return x - cell.left;
    }
  }
  return -1;
}

TEST_F(FeedingScreensTest, AlarmTextsStandClearOfTheNumberBeforeThem) {
  veltrano::testing::SeedStationController(bench_.gateway(), kNode, 410);
  veltrano::testing::SeedDm5020Alarms(bench_.gateway(), kNode);
  StationTextCache cache;
  StationAlarmDialog stations(node_, cache, Names("Trans"));
  ControllerAlarmDialog controller(node_, Names("DM5020"));
  struct List {
    const char* name;
    ui::Dialog& screen;
    grid::CGridCtrl& grid;
    int text_column;
  };
  const List lists[] = {{"station alarms: extra number, then code and text", stations, stations.alarm_grid(), 4},
                        {"DM5020 alarms: time, then text", controller, controller.alarm_grid(), 3}};
  for (const List& list : lists) {
    SCOPED_TRACE(list.name);
    list.screen.Create();
    // The station grid has its header at row 0, so its first alarm is row 1; the DM5020 grid
    // already shows alarm text at row 0.
    const int row = list.text_column == 4 ? 1 : 0;
    // The column before the text must hold something, so that the gap is measured against a real
    // neighbour.
    ASSERT_FALSE(list.grid.GetCellText(row, list.text_column - 1).empty());
    EXPECT_GE(TextIndentInCell(list.grid, row, list.text_column), 3);
    // Each screen is ended before the next one is created.
    list.screen.EndDialog(ui::IDOK);
  }
}

TEST_F(FeedingScreensTest, ClimateViewFindsTheControllersAndWritesEdits) {
  veltrano::testing::SeedClimateControllers(bench_.gateway(), kNode, 3);
  ClimateDialog screen(bench_.link(), kNode, Names("Apollo"));
  std::vector<int> pauses;
  // The pause callback only records the wait, so the test never sleeps; one 500 ms pause is
  // expected after the time is written.
  screen.SetPause([&](int ms) { pauses.push_back(ms); });
  screen.Create();
  // Four refreshes are run so that the controller search has finished, which the searching() check
  // below confirms.
  for (int k = 0; k < 4; ++k) screen.RefreshNow();
  grid::CGridCtrl& g = screen.climate_grid();
  // A header row plus the three seeded controllers.
  ASSERT_EQ(g.GetRowCount(), 4);
  EXPECT_FALSE(screen.barn().searching());
  EXPECT_EQ(g.GetCellText(1, 0), "Stald 1");
  EXPECT_EQ(g.GetCellText(2, 6), "Kurve");
  // "Kurve" locks the set temperature of its row.
  EXPECT_TRUE(g.GetCellState(2, 2) & grid::state::kReadOnly);
  EXPECT_FALSE(g.GetCellState(1, 2) & grid::state::kReadOnly);
  EXPECT_EQ(g.GetCellBackColour(3, 0), grid::Rgb(221, 0, 0));
  EXPECT_EQ(screen.GetDlgItemText(ids::kWindLabel), "NV");
  EXPECT_EQ(screen.GetDlgItem(ids::kWindLabel)->pos(), QPoint(180, 1));
  EXPECT_EQ(screen.GetDlgItemText(ids::kOutdoor), "Udetemp 3.5 °C");
  testsupport::SaveScreenshot(screen, "climate_view.png");

  // Typing 24 in a set temperature of 20.0 asks first; Cancel writes nothing.
  auto edit = [&](int row, int column, const std::string& typed) {
    grid::GridNotify begin = Activate(ids::kGrid, row, column);
    begin.code = grid::GRIDN_BEGINEDIT;
    screen.SendMessage(ui::WM_NOTIFY, ids::kGrid, reinterpret_cast<ui::LPARAM>(&begin));
    g.SetCellText(row, column, typed);
    g.m_bLastEditAccepted = 1;
    grid::GridNotify end = begin;
    end.code = grid::GRIDN_ENDEDIT;
    return screen.SendMessage(ui::WM_NOTIFY, ids::kGrid, reinterpret_cast<ui::LPARAM>(&end));
  };
  // Queued before the edit whose confirmation question gets Cancel.
  host_.AnswerMessageBox(ui::IDCANCEL);
  EXPECT_EQ(edit(1, 2, "24"), -1);
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].text, "Ønsker du at ændre værdien 20.0 til 24");
  // Register 33 still holds 20.0 as a big-endian float.
  EXPECT_FLOAT_EQ(GetBigEndianFloat(bench_.gateway().Register(kNode, 33).data()), 20.0f);
  // The comma is accepted as a decimal point, and this edit is written without a question, since
  // the question count stays at 1.
  EXPECT_EQ(edit(1, 2, "21,5"), 0);
  EXPECT_FLOAT_EQ(GetBigEndianFloat(bench_.gateway().Register(kNode, 33).data()), 21.5f);
  EXPECT_EQ(host_.questions().size(), 1u);

  screen.Combo(ids::kViewCombo)->setCurrentIndex(1);
  screen.SendMessage(ui::WM_COMMAND, ids::kViewCombo | (ui::CBN_SELCHANGE << 16), 0);
  // View 1 has nine columns.
  EXPECT_EQ(g.GetColumnCount(), 9);
  EXPECT_EQ(edit(2, 1, "6:30"), 0);
  // Row 2 is the controller after kNode; 6:30 is stored as two bytes, minutes (30) first and hours
  // (6) second.
  EXPECT_THAT(bench_.gateway().Register(kNode + 1, 117), ElementsAre(30, 6));
  EXPECT_THAT(pauses, ElementsAre(500));
  // 300 o'clock cannot be stored in a byte: refused, the old text comes back.
  EXPECT_EQ(edit(2, 1, "300:00"), -1);
  EXPECT_THAT(bench_.gateway().Register(kNode + 1, 117), ElementsAre(30, 6));
  screen.EndDialog(ui::IDOK);
}

TEST_F(FeedingScreensTest, ControllerTextDisplayShowsThePanelAndTakesTaps) {
  veltrano::testing::SeedDm5020Panel(bench_.gateway(), kNode);
  ControllerTexts texts;
  ControllerScreenDialog screen(node_, texts, true);
  screen.SetNames("DM5020", "Stald 1");
  screen.Create();
  ASSERT_FALSE(screen.ended());
  QComboBox* mixers = screen.Combo(ids::kMixerCombo);
  ASSERT_EQ(mixers->count(), 3);
  EXPECT_EQ(mixers->itemText(2), "5");
  EXPECT_EQ(screen.GetDlgItemText(ids::kMixerLabel), "Blander nr");
  EXPECT_EQ(screen.GetDlgItemText(ids::kPause), "120");
  // Grid row 4 shows the panel's row 4 text unchanged.
  EXPECT_EQ(screen.panel_grid().GetCellText(4, 0), screen.screen().panel().Row(4));
  EXPECT_EQ(screen.panel_grid().GetCellText(0, 0).substr(0, 4), "Vaad");
  testsupport::SaveScreenshot(screen, "controller_text_display.png");

  // A typed 2 tapped on the recipe time (row 3, x = 200 is column 36 in bold).
  screen.SetDlgItemText(ids::kTypedValue, "2");
  // EN_CHANGE makes the screen read the typed value before the tap.
  screen.SendMessage(ui::WM_COMMAND, ids::kTypedValue | (ui::EN_CHANGE << 16), 0);
  screen.TapPanel(3, 206);
  const std::vector<uint8_t> block = bench_.gateway().Register(kNode, kMixerBlockRegister);
  // The tap's write appears as a big-endian 32-bit value at byte 98 of the mixer block.
  EXPECT_EQ(GetBigEndian32(&block[98]), 500000 + 30720);
  screen.EndDialog(ui::IDOK);
}

}  // namespace
}  // namespace veltrano::trugo
