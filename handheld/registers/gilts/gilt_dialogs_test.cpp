// The gilt screens on a sample herd: the pick list's lines and choice, the
// gilt card as the main menu opens it, and pictures of both.
#include <QApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "handheld/datastore/day_number.h"
#include "handheld/registers/gilts/gilt_card_dialog.h"
#include "handheld/registers/gilts/gilt_labels.h"
#include "handheld/registers/gilts/gilt_screens.h"
#include "handheld/registers/gilts/gilt_work_list_dialog.h"
#include "handheld/resources/dialogs/gilt_card_ids.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/registers/gilts/gilt_pick_dialog.h"
#include "handheld/registers/testing/gilt_screen_fixture.h"
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

// The pick dialog tests use the sample-herd fixture, which supplies gilts_ and Gilt(index) to read
// back a record.
class GiltPickDialogTest : public GiltScreenFixture {};

// The lines follow the order of the given indices (7, 2, 19), not file order, and the chosen value
// is a row number, so choosing row 2 gives 2 rather than gilt 19.
TEST_F(GiltPickDialogTest, ListsTheGiltsInTheCallersOrderAndGivesTheChosenLine) {
  // Language 1 is the one whose line text contains ", Age: ", as checked below.
  LanguageIndex = 1;
  const int32_t indices[] = {7, 2, 19};
  GiltPickDialog dialog(*gilts_);
  dialog.SetGilts(3, indices);
  dialog.Create();
  ASSERT_EQ(dialog.lines().size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const GiltRecord g = Gilt(indices[k]);
    // Each line must be exactly what GiltPickLine builds for that gilt with today's day number, so
    // the test follows that helper instead of fixing the text.
    EXPECT_EQ(dialog.lines()[static_cast<size_t>(k)], GiltPickLine(g, TodayDayNumber()));
    // rfind from position 0 tests a prefix: the line must begin with the id followed by ", ".
    EXPECT_EQ(dialog.lines()[static_cast<size_t>(k)].rfind(g.dyr_id() + ", ", 0), 0u);
  }
  EXPECT_NE(dialog.lines()[0].find(", Age: "), std::string::npos);
  QListWidget* list = dialog.List(generic_ids::kList);
  EXPECT_EQ(list->currentRow(), 0);  // the first line is chosen at first
  list->setCurrentRow(2);
  testsupport::SaveScreenshot(dialog, "gilt_pick_GB.png");
  // Command 1 with BN_CLICKED is posted, so it is handled later; the test waits up to 5000 ms for
  // the dialog to end with IDOK.
  dialog.PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(1, ui::BN_CLICKED), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ended(); }, 5000));
  EXPECT_EQ(dialog.dialog_result(), ui::IDOK);
  EXPECT_EQ(dialog.chosen(), 2);
}

// With no gilts the list is empty, and OK reports -1 as chosen.
TEST_F(GiltPickDialogTest, NoLineChosenGivesMinusOne) {
  GiltPickDialog dialog(*gilts_);
  // A count of 0 with a null array is the empty case this test relies on being accepted.
  dialog.SetGilts(0, nullptr);
  dialog.Create();
  EXPECT_TRUE(dialog.lines().empty());
  dialog.PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(1, ui::BN_CLICKED), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ended(); }, 5000));
  EXPECT_EQ(dialog.chosen(), -1);
}

// The label helpers need no fixture. Age in weeks counts the week boundaries crossed between two
// day numbers, not elapsed days divided by seven: from 7 to 27 the boundaries 14 and 21 are
// crossed, giving 2.
TEST(GiltLabelsTest, AgeCountsWeekBoundariesAndBytesOutsideTheTablesShowNothing) {
  EXPECT_EQ(GiltAgeWeeks(13, 14), 1);   // day 14 starts a week
  EXPECT_EQ(GiltAgeWeeks(14, 20), 0);   // six days, no boundary
  EXPECT_EQ(GiltAgeWeeks(7, 27), 2);
  // Sex codes outside the text table give an empty string, and so do negative codes.
  EXPECT_EQ(GiltSexText(2), "");
  EXPECT_EQ(GiltSexText(-1), "");
  // Status codes outside the row table give -1, while 4 gives the reserved row.
  EXPECT_EQ(GiltStatusRow(6), -1);
  EXPECT_EQ(GiltStatusRow(-3), -1);
  EXPECT_EQ(GiltStatusRow(4), gilt_rows::kReserved);
}

}  // namespace
}  // namespace veltrano::trugo

namespace veltrano::trugo {
namespace {

namespace card_ids = gilt_card_ids;

// The card reads the globals CardGiltIndex and CardOpenMode when it is created, so both are reset
// before and after each test; otherwise a value left by one test would reach the next.
class GiltCardDialogTest : public GiltScreenFixture {
 protected:
  void SetUp() override {
    GiltScreenFixture::SetUp();
    CardGiltIndex = -1;
    CardOpenMode = 0;
  }
  void TearDown() override {
    CardGiltIndex = -1;
    CardOpenMode = 0;
    GiltScreenFixture::TearDown();
  }

  // Focuses the control, sets its text and presses Return, which is how the card commits a typed
  // value; both the id search and the pen write below go through this.
  static void Type(GiltCardDialog& card, int id, const QString& text) {
    card.GotoDlgCtrl(id);
    card.SetDlgItemText(id, text);
    QTest::keyClick(card.GetDlgItem(id), Qt::Key_Return);
  }

};

// Without a gilt the id field is enabled. Typing gilt 7's id finds it and fills the pen, the breed
// and the index heading, which shows the record's second_card.
TEST_F(GiltCardDialogTest, OpenedWithoutAGiltSearchesStepsAndShowsItsFields) {
  LanguageIndex = 1;
  GiltCardDialog card(files());
  card.Create();
  card.show();
  EXPECT_FALSE(card.model().has_gilt());
  EXPECT_TRUE(card.GetDlgItem(card_ids::kDyrId)->isEnabled());
  const GiltRecord g = Gilt(7);
  Type(card, card_ids::kDyrId, QString::fromStdString(g.dyr_id()));
  ASSERT_EQ(card.model().index(), 7);
  EXPECT_EQ(card.GetDlgItemText(card_ids::kPen).toStdString(), g.pen());
  EXPECT_EQ(card.GetDlgItemText(card_ids::kBreed).toStdString(), g.breed());
  EXPECT_EQ(card.GetDlgItemText(card_ids::kIndexHeading), QString::number(g.second_card()));
  // Down in the id field steps to the next gilt.
  card.GotoDlgCtrl(card_ids::kDyrId);
  // The Down arrow in the id field moves from index 7 to 8.
  QTest::keyClick(card.GetDlgItem(card_ids::kDyrId), Qt::Key_Down);
  EXPECT_EQ(card.model().index(), 8);
  // A pen typed and committed is written with its flag.
  Type(card, card_ids::kPen, "P9");
  // Gilt(8) rereads the record from the file, so this checks that the pen actually reached
  // Polte.dat together with kGiltPenChanged.
  EXPECT_EQ(Gilt(8).pen(), "P9");
  EXPECT_TRUE(Gilt(8).flags() & kGiltPenChanged);
  // The host must not have seen any prompt the test did not expect.
  EXPECT_EQ(host_.unexpected(), 0);
}

// Opened on gilt 5 in medicine mode, the card disables the id field and the spin control, so the
// view cannot leave that gilt.
TEST_F(GiltCardDialogTest, OpenedOnAGiltStaysOnItInTheMedicineView) {
  CardGiltIndex = 5;
  CardOpenMode = kCardOpenMedicine;
  GiltCardDialog card(files());
  card.Create();
  EXPECT_EQ(card.model().index(), 5);
  EXPECT_EQ(card.model().shown_view(), GiltView::kMedicine);
  EXPECT_FALSE(card.GetDlgItem(card_ids::kDyrId)->isEnabled());
  EXPECT_FALSE(card.GetDlgItem(card_ids::kSpin)->isEnabled());
  // The medicine grid has six columns, and its rows are the model's medicine rows plus two.
  EXPECT_EQ(card.list_grid().GetColumnCount(), 6);
  const int rows = static_cast<int>(card.model().rows(GiltView::kMedicine).size());
  EXPECT_EQ(card.list_grid().GetRowCount(), rows + 2);  // headings, events, the new row
}

// Even with CardGiltIndex left at 3, the main menu's gilt icon must open the card without a gilt
// and leave the index at -1.
TEST_F(GiltCardDialogTest, TheMainMenuIconOpensTheCardWithoutAGilt) {
  InstallGiltScreens();
  CardGiltIndex = 3;
  bool opened = false;
  // The menu creates the card itself, so a 20 ms timer scans the top-level widgets for a visible
  // card that has not ended. It records whether that card has no gilt and ends it with IDOK.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* card = dynamic_cast<GiltCardDialog*>(w); card != nullptr && card->isVisible() && !card->ended()) {
        opened = !card->model().has_gilt();
        card->EndDialog(ui::IDOK);
      }
    }
  });
  poll.start(20);
  MainMenuDialog menu(files());
  menu.Create();
  menu.PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(menu_ids::kGiltsIcon, ui::STN_CLICKED), 0);
  // Waits for the timer to have found and closed the card.
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 5000));
  EXPECT_EQ(CardGiltIndex, -1);
}

// For each of the two languages this takes pictures of gilt 1 in the default view, the medicine
// view and the visits view.
TEST_F(GiltCardDialogTest, Screenshots) {
  for (int language : {0, 1}) {
    LanguageIndex = language;
    // LanguageCode gives the suffix used in each picture's file name.
    const std::string code(LanguageCode(language));
    {
      CardGiltIndex = 1;  // a gilt with a station place in the sample
      CardOpenMode = 0;
      GiltCardDialog card(files());
      card.Create();
      card.show();
      testsupport::SaveScreenshot(card, "gilt_card_" + code + ".png");
      card.ChooseView(GiltView::kMedicine);
      testsupport::SaveScreenshot(card, "gilt_card_medicine_" + code + ".png");
      card.ChooseView(GiltView::kVisits);
      testsupport::SaveScreenshot(card, "gilt_card_visits_" + code + ".png");
      card.EndDialog(ui::IDOK);
    }
  }
}

}  // namespace
}  // namespace veltrano::trugo

namespace veltrano::trugo {
namespace {

namespace work = gilt_work_commands;

class GiltWorkListDialogTest : public GiltScreenFixture {
 protected:
};

// The functions menu follows the list and its rows. The empty find list offers only load and get
// pen. Once a pen's gilts are added it also offers removal, supplementary, medicine, commands 51
// to 56, save and overlay. Switching to the gilts list empties the rows and the menu.
TEST_F(GiltWorkListDialogTest, FunctionsFollowTheListAndItsRows) {
  LanguageIndex = 1;
  GiltWorkListDialog list(files());
  list.Create();
  EXPECT_EQ(list.model().list(), GiltList::kFind);
  EXPECT_EQ(list.FunctionsMenu().CommandIds(), (std::vector<int>{work::kLoad, work::kGetPen}));
  ASSERT_TRUE(list.model().AddPen(Gilt(0).pen()).ok());
  list.Fill();
  // The grid holds one row more than the model's total.
  EXPECT_EQ(list.list_grid().GetRowCount(), list.model().total() + 1);
  EXPECT_EQ(list.FunctionsMenu().CommandIds(),
            (std::vector<int>{work::kRemoveDone, work::kRemoveNotDone, work::kSupplementary, work::kMedicine, 51, 52,
                              53, 54, 55, 56, work::kSave, work::kLoad, work::kGetPen, work::kOverlay}));
  list.ChooseList(GiltList::kGilts);
  EXPECT_TRUE(list.model().rows().empty());
  EXPECT_TRUE(list.FunctionsMenu().empty());
  // Control 1102 shows the done count, which with no rows reads "Done 0 of 0 animals" in language
  // 1.
  EXPECT_EQ(list.GetDlgItemText(1102), "Done 0 of 0 animals");
}

// The app is restarted without PHaen.dat. gilts_ and app_ are dropped before the file is removed
// and rebuilt afterwards, so both open the folder without it.
TEST_F(GiltWorkListDialogTest, WithoutGiltEventsNothingOffersToAppendThem) {
  LanguageIndex = 1;
  gilts_.reset();
  app_.reset();
  const DeviceRoot root{temp_.path()};
  std::filesystem::remove(root.MyDocuments() / "PHaen.dat");
  app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
  ASSERT_TRUE(app_->StartUp());
  gilts_ = std::make_unique<GiltFile>(files());
  GiltWorkListDialog list(files());
  list.Create();
  ASSERT_TRUE(list.model().AddPen(Gilt(0).pen()).ok());
  const std::vector<int> offered = list.FunctionsMenu().CommandIds();
  // Without gilt events neither supplementary nor medicine is offered, and registering a
  // supplementary directly also fails.
  EXPECT_EQ(std::count(offered.begin(), offered.end(), work::kSupplementary), 0);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), work::kMedicine), 0);
  EXPECT_FALSE(list.model().RegisterSupplementary("11", "1").ok());
  // The card offers no event list either: its grid shows the visits.
  GiltCardDialog card(files());
  card.Create();
  EXPECT_EQ(card.model().shown_view(), GiltView::kVisits);
  EXPECT_FALSE(card.model().has_new_row());
}

// Saving to the answered name writes gilts.txp. After the rows are removed, loading gives back the
// same gilts with the same done marks in the same order. Closing a list that has rows asks first:
// Cancel keeps the list open and OK ends it.
TEST_F(GiltWorkListDialogTest, SavedListLoadsAgainAndClosingAsksFirst) {
  LanguageIndex = 1;
  GiltWorkListDialog list(files());
  list.Create();
  ASSERT_TRUE(list.model().AddPen(Gilt(0).pen()).ok());
  list.model().SetDone(0, true);
  list.Fill();
  const std::vector<GiltWorkRow> rows = list.model().rows();
  const QString file = QString::fromStdString((temp_.path() / "gilts").string());
  host_.AnswerFile(file);  // the extension is added
  list.RunFunction(work::kSave);
  ASSERT_TRUE(std::filesystem::exists(temp_.path() / "gilts.txp"));
  // Both RemoveRows calls are made so that the list is empty before loading; the loaded rows are
  // then compared one to one.
  list.model().RemoveRows(false);
  list.model().RemoveRows(true);
  host_.AnswerFile(file + ".txp");
  list.RunFunction(work::kLoad);
  ASSERT_EQ(list.model().rows().size(), rows.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(list.model().rows()[k].gilt, rows[k].gilt);
    EXPECT_EQ(list.model().rows()[k].done, rows[k].done);
  }
  host_.AnswerMessageBox(ui::IDCANCEL);
  list.PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(1, ui::BN_CLICKED), 0);
  // Waits for the host to record a third question, the one asked on closing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return host_.questions().size() == 3; }, 5000));
  EXPECT_EQ(host_.questions().back().text, "This will remove all animals");
  EXPECT_EQ(host_.questions().back().caption, "Selected gilts");
  EXPECT_FALSE(list.ended());
  host_.AnswerMessageBox(ui::IDOK);
  list.PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(1, ui::BN_CLICKED), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.ended(); }, 5000));
  EXPECT_EQ(host_.unexpected(), 0);
}

// Each gilt's station byte is read straight from PTrans.dat. The test first collects the pen's
// gilts that are placed and then expects every one of them to be out of its station after the
// overlay is applied.
TEST_F(GiltWorkListDialogTest, UntickedStationValueTakesTheGiltsOutOfTheirStations) {
  GiltWorkListDialog list(files());
  list.show();
  list.Create();
  QApplication::setActiveWindow(&list);
  ASSERT_TRUE(list.model().AddPen(Gilt(0).pen()).ok());
  list.Fill();
  const std::filesystem::path ptrans = DeviceRoot{temp_.path()}.MyDocuments() / "PTrans.dat";
  // Reads byte 2 of the gilt's 24-byte record after the 12-byte header; for gilt 3 that is offset
  // 12 + 72 + 2 = 86. This test treats 1 as placed and expects 0 after the change.
  const auto station_byte = [&ptrans](int gilt) {
    std::ifstream in(ptrans, std::ios::binary);
    in.seekg(12 + 24 * gilt + 2);
    return static_cast<int8_t>(in.get());
  };
  std::vector<int> placed;
  for (const GiltWorkRow& row : list.model().rows()) {
    if (station_byte(row.gilt) == 1) placed.push_back(row.gilt);
  }
  ASSERT_FALSE(placed.empty());

  // "Transp.": "Sy." ticked and then unticked in its value box, by its keys.
  list.RunFunction(work::kOverlay);
  ASSERT_TRUE(list.overlay_shown());
  grid::CGridCtrl& overlay = list.overlay_grid();
  overlay.setFocus();
  // In cell (1, 2), key 1 then key 0 leaves the station field chosen with value 0, as asserted
  // below.
  overlay.SetFocusCell(1, 2);
  QTest::keyClick(&overlay, Qt::Key_1);
  QTest::keyClick(&overlay, Qt::Key_0);
  EXPECT_TRUE(list.model().overlay().chosen(GiltOverlay::kInStation));
  EXPECT_EQ(list.model().overlay().value(GiltOverlay::kInStation), 0);
  // The message is sent rather than posted, so the overlay must already be closed when the next
  // line checks.
  list.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);  // OK applies it
  ASSERT_FALSE(list.overlay_shown());
  for (int gilt : placed) EXPECT_EQ(station_byte(gilt), 0) << gilt;
  EXPECT_EQ(host_.unexpected(), 0);
}

// Button 1 shows image 12 plus the week shift. Menu item 1 gives image 11, item 3 gives 13, and
// item 2 returns to 12.
TEST_F(GiltWorkListDialogTest, TheWeekShiftButtonShowsTwelvePlusTheShift) {
  GiltWorkListDialog list(files());
  list.Create();
  EXPECT_EQ(list.command_bar()->button(1).image, 12);
  for (const auto& [item, image] : {std::pair{1, 11}, std::pair{3, 13}, std::pair{2, 12}}) {
    host_.AnswerMenu(item);
    list.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(gilt_work_commands::kShift, 0), 0);
    EXPECT_EQ(list.command_bar()->button(1).image, image) << item;
  }
  EXPECT_EQ(host_.unexpected(), 0);
}

// For both languages this takes pictures of the filled list with row 1 done, of its overlay, and
// of the medicine list.
TEST_F(GiltWorkListDialogTest, Screenshots) {
  for (int language : {0, 1}) {
    LanguageIndex = language;
    const std::string code(LanguageCode(language));
    GiltWorkListDialog list(files());
    list.Create();
    list.show();
    ASSERT_TRUE(list.model().AddPen(Gilt(0).pen()).ok());
    list.model().SetDone(1, true);
    list.Fill();
    testsupport::SaveScreenshot(list, "gilt_work_list_" + code + ".png");
    list.RunFunction(work::kOverlay);
    EXPECT_TRUE(list.overlay_shown());
    testsupport::SaveScreenshot(list, "gilt_work_list_overlay_" + code + ".png");
    list.PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(1, ui::BN_CLICKED), 0);  // OK applies the overlay
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.overlay_shown(); }, 5000));
    // The loop tries shifts -1, 0 and 1 only until the medicine list has rows.
    list.model().set_today(16800);  // the sample's courses are due around its day
    list.ChooseList(GiltList::kMedicine);
    for (int shift = -1; shift <= 1 && list.model().rows().empty(); ++shift) list.ChooseShift(shift);
    EXPECT_FALSE(list.model().rows().empty());
    testsupport::SaveScreenshot(list, "gilt_work_list_medicine_" + code + ".png");
    // Rows are removed before ending, so closing does not ask first.
    list.model().RemoveRows(true);
    list.model().RemoveRows(false);
    list.EndDialog(ui::IDOK);
  }
}

}  // namespace
}  // namespace veltrano::trugo
