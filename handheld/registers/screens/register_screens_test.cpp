// The register screens on a sample herd whose gilts, orders, batches and
// young stock are filled in: what each screen shows, the edits that reach the
// files, and a picture of each screen in the test output folder.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include <gtest/gtest.h>

#include "handheld/datastore/day_number.h"
#include "handheld/datastore/testing/register_files_fixture.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/grid/GridScreenTestSupport.h"
#include "handheld/registers/batches/batch_identity_dialog.h"
#include "handheld/registers/batches/gilt_numbering_dialog.h"
#include "handheld/registers/batches/orders_dialog.h"
#include "handheld/registers/testing/register_test_support.h"
#include "handheld/registers/batches/test_batch_dialog.h"
#include "handheld/registers/youngstock/young_stock_dialog.h"
#include "handheld/resources/dialogs/register_ids.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/testing/sample_herd_fixture.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
namespace ids = register_ids;

const int kToday = TodayDayNumber();
const int kOrderDay = kToday - kToday % 7;

Bytes Gilt(std::string_view id, int birth, int sex, int order, int status, std::string_view breed, int32_t tag = 0) {
  Bytes g = GiltBytes(id, birth, sex, tag, order, status);
  g[4] = g[5] = 0;
  std::copy(breed.begin(), breed.end(), g.begin() + 4);
  g[22] = 1;
  std::copy_n("1", 1, g.begin() + 35);
  return g;
}

Bytes Young(int day, int kind, int count, std::string_view pen, int32_t journal = 0, std::string_view remark = "",
            std::string_view text = "") {
  return YoungBytes(day, kind, count, pen, journal, remark, text, kind == kYoungMedicine ? 2.5f : 31.5f);
}

void WriteRecords(const std::filesystem::path& path, const std::vector<Bytes>& records, const Bytes& between = {}) {
  Bytes b = HeaderBytes(static_cast<int32_t>(records.size()), 0, 1);
  Append(b, between);
  for (const Bytes& r : records) Append(b, r);
  WriteFile(path, b);
}

class RegisterScreensTest : public SampleHerdFixture {
 protected:
  void SetUp() override {
    SampleHerdFixture::SetUp();
    LanguageIndex = 1;
    const std::filesystem::path data = temp_.path() / "My Documents";
    const int weeks10 = kOrderDay - 70;
    WriteRecords(data / "Polte.dat",
                 {Gilt("DK1230004125", weeks10 + 1, 0, -1, 0, "LY", 5001), Gilt("DK1230004225", weeks10 + 3, 0, -1, 0, "LY", 5002),
                  Gilt("DK1230004325", weeks10 - 9, 0, 0, 0, "LY", 5003), Gilt("DK1230004425", weeks10 + 2, 1, -1, 0, "LY"),
                  Gilt("DK1230004525", weeks10 + 4, 0, -1, 0, "YL"), Gilt("DK4560001125", kToday - 40, 0, 1, 0, "DD"),
                  Gilt("DK4560001225", kToday - 41, 0, 1, 5, "DD"), Gilt("DK4560001325", kToday - 42, 1, -1, 0, "DD")});
    WriteRecords(data / "Bestil.dat", {OrderBytes(1, "Hansen", kOrderDay, 3, 10, 0, "LY"),
                                       OrderBytes(0, "Jensen", kOrderDay - 7, 2, 8, 0, "DD")});
    std::vector<Bytes> holds = {BatchBytes(3, 0, "DD", 101231052, {"DK4560000125", "DK4560000225"}),
                                BatchBytes(2, 0, "LY", 101231061, {"DK1230004125"})};
    WriteFile(data / "Hold.dat", HoldBytes({"-DK1230004625", "DK4560001425"}, 1, holds));
    WriteRecords(data / "Ungdyr.dat",
                 {Young(kToday - 30, 1, 120, "12"), Young(kToday - 21, 4, 118, "12", 1003, "Stald 12", "Ole"),
                  Young(kToday - 10, 3, 1, "12", 0, "", "99"), Young(kToday - 2, 2, 40, "14", 0, "", "20")});
    WriteRecords(data / "UBehand.dat", {CourseBytes("Stald 12", kToday, 1003, 2, 1, -1)});
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    ASSERT_TRUE(app_->StartUp());
  }
  void TearDown() override { LanguageIndex = 1; }

  DataFileSet& files() { return app_->files(); }

  static ui::LRESULT Notify(ui::Dialog& screen, int id, int code, int row, int col) {
    return grid::testing::SendGridNotify(screen, id, code, row, col);
  }
  // The user typed `text` into a cell and ended the edit with Enter.
  static ui::LRESULT Type(ui::Dialog& screen, grid::CGridCtrl& grid, int id, int row, int col, const std::string& text) {
    grid.SetCellText(row, col, text);
    return Notify(screen, id, grid::GRIDN_ENDEDIT, row, col);
  }
  static void Command(ui::Dialog& screen, int command) {
    screen.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(command, 0), 0);
  }
  static void Tick(grid::CGridCtrl& grid, int row, int col) {
    auto* box = dynamic_cast<grid::CGridCellCheck*>(grid.GetCell(row, col));
    ASSERT_NE(box, nullptr);
    box->SetCheck(box->GetCheck() != 0 ? 0 : 1, true);
  }
  static void Save(QWidget& screen, const std::string& name) {
    screen.show();
    QTest::qWait(20);
    testsupport::SaveScreenshot(screen, name);
  }
  GiltRecord StoredGilt(int index) { return *GiltFile(files()).Read(index); }
  // Opens gilt numbering on sow 1's litter of 6 (pen "1"), farrowed today.
  void OpenTodaysLitter(GiltNumberingDialog& numbering) {
    Bytes sow = SowBytes(1, "1");
    sow[26] = 0;
    sow[27] = 6;
    ASSERT_TRUE(numbering.SetLitter(SowRecord::FromBytes(sow), 3, static_cast<int16_t>(kToday)).ok());
    numbering.Create();
  }

  // The register-screen keys through real key events on `screen`, whose list
  // is `grid`, each key beside what it does. `first_menu` is the first
  // command-bar menu's ids, empty when the first button has none;
  // `escape_ends` tells whether Escape on the list closes the screen.
  void ExpectRegisterKeys(ui::Dialog& screen, grid::CGridCtrl& grid, const std::vector<int>& first_menu,
                          bool escape_ends) {
    screen.show();
    QApplication::setActiveWindow(&screen);
    // A field of the screen takes the characters the function keys type.
    QLineEdit field(&screen);
    field.show();
    // The "#" of F9 and F13 is the menu key: on a screen with a first menu
    // it opens that menu instead of reaching the field.
    const std::pair<Qt::Key, QString> typed[] = {
        {Qt::Key_F8, "*"}, {Qt::Key_F9, "#"}, {Qt::Key_F13, "#"}, {Qt::Key_F15, "-"}};
    QString expected;
    host_.clear();
    for (const auto& [key, ch] : typed) {
      const bool menu = ch == "#" && !first_menu.empty();
      if (menu) host_.AnswerMenu(0);
      const size_t asked = host_.questions().size();
      field.setFocus();
      QTest::keyClick(&field, key);
      QApplication::sendPostedEvents();
      if (!menu) expected += ch;
      EXPECT_EQ(field.text(), expected) << "key " << key;
      EXPECT_EQ(host_.questions().size(), asked + (menu ? 1 : 0)) << "key " << key;
    }
    EXPECT_EQ(host_.unexpected(), 0);
    host_.clear();
    // "#" and F1 on the list open the first menu; without one F1 opens
    // nothing (and "#" is an ordinary character).
    for (Qt::Key key : {Qt::Key_NumberSign, Qt::Key_F1}) {
      if (first_menu.empty() && key == Qt::Key_NumberSign) continue;
      const size_t asked = host_.questions().size();
      if (!first_menu.empty()) host_.AnswerMenu(0);
      grid.setFocus();
      QTest::keyClick(&grid, key);
      QApplication::sendPostedEvents();
      EXPECT_FALSE(grid.m_bEditInProgress) << "key " << key;
      ASSERT_EQ(host_.questions().size(), asked + (first_menu.empty() ? 0 : 1)) << "key " << key;
      if (!first_menu.empty()) {
        EXPECT_EQ(host_.questions().back().menu_ids, first_menu) << "key " << key;
      }
    }
    // F2 (press and release: every second hot key) sends the list a Tab;
    // on the field it moves the focus on.
    grid.setFocus();
    grid.SetFocusCell(grid.GetRowCount() > 1 ? 1 : 0, 0);
    const grid::CellId before = grid.GetFocusCell();
    QTest::keyClick(&grid, Qt::Key_F2);
    QApplication::sendPostedEvents();
    EXPECT_FALSE(grid.m_bEditInProgress);
    if (grid.GetRowCount() > 1) {
      EXPECT_GT(grid.GetFocusCell().col, before.col);
    }
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_F2);
    QApplication::sendPostedEvents();
    EXPECT_FALSE(field.hasFocus());
    // Escape on the list ends the screen only where its Escape is the OK.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Escape);
    QApplication::sendPostedEvents();
    EXPECT_EQ(screen.ended(), escape_ends);
    EXPECT_EQ(host_.unexpected(), 0);
  }

  std::unique_ptr<HandheldApp> app_;
};

TEST_F(RegisterScreensTest, OrdersListAndTheNumberOrdered) {
  OrdersDialog orders(files());
  orders.Create();
  grid::CGridCtrl& grid = orders.grid();
  ASSERT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(grid.GetCellText(0, 0), "Custom");
  EXPECT_EQ(grid.GetCellText(1, 0), "Hansen");
  EXPECT_EQ(grid.GetCellText(1, 2), "3");
  EXPECT_EQ(grid.GetCellState(1, 2) & grid::state::kReadOnly, 0u);
  EXPECT_NE(grid.GetCellState(2, 2) & grid::state::kReadOnly, 0u);  // choice key 0
  EXPECT_EQ(Type(orders, grid, ids::kGrid, 1, 2, "5"), 0);
  EXPECT_EQ(OrderFile(files()).Read(0)->ordered(), 5);
  Notify(orders, ids::kGrid, grid::GRIDN_SELCHANGED, 1, 0);
  EXPECT_EQ(orders.GetDlgItemText(ids::kInfo1).trimmed(), QStringLiteral("Hansen"));
  Save(orders, "orders.png");
}

TEST_F(RegisterScreensTest, OrderAnimalsChooseAndDeliver) {
  OrderAnimalsDialog animals(files());
  animals.SetOrder(0, *OrderFile(files()).Read(0));
  animals.Create();
  grid::CGridCtrl& grid = animals.grid();
  // The order's own gilt and the two female LY gilts of the reference week.
  ASSERT_EQ(grid.GetRowCount(), 4);
  EXPECT_EQ(grid.GetCellText(1, 1), "DK1230004125");
  EXPECT_EQ(grid.GetCellText(3, 1), "DK1230004325");
  EXPECT_FALSE(grid.GetSortOnHeaderClick());
  EXPECT_EQ(animals.GetDlgItemText(ids::kCounts), QStringLiteral("Select: 1/3, Found: 3"));
  Tick(grid, 1, 0);
  EXPECT_EQ(StoredGilt(0).order(), 0);
  EXPECT_EQ(animals.GetDlgItemText(ids::kCounts), QStringLiteral("Select: 2/3, Found: 3"));
  Save(animals, "order_animals.png");

  // The age statistics over the list.
  Notify(animals, ids::kCounts, kHoldActivateCode, 0, 0);
  EXPECT_TRUE(animals.statistics().isVisible());
  EXPECT_EQ(animals.statistics().GetCellText(1, 0), "10");
  Save(animals, "order_animals_ages.png");

  // A typed running number adds a free, active gilt; one listed already is refused.
  Command(animals, ids::kAddCommand);
  ASSERT_EQ(grid.GetRowCount(), 5);
  EXPECT_EQ(Type(animals, grid, ids::kGrid, 4, 1, "41"), -1);
  EXPECT_EQ(Type(animals, grid, ids::kGrid, 4, 1, "44"), 0);
  EXPECT_EQ(grid.GetCellText(4, 1), "DK1230004425");
  EXPECT_EQ(grid.GetCellData(4, 1), 3);
  EXPECT_EQ(StoredGilt(3).order(), -1);  // nothing is written until its box is ticked
}

TEST_F(RegisterScreensTest, TestBatchOpensItsAnimalsAndRefusesWeightsOutsideModeOne) {
  TestBatchDialog batches(files());
  batches.Create();
  grid::CGridCtrl& list = batches.batch_grid();
  ASSERT_EQ(list.GetRowCount(), 3);
  EXPECT_EQ(list.GetCellText(1, 0), "101231052");
  EXPECT_EQ(list.GetCellText(2, 1), "LY");
  Save(batches, "test_batches.png");

  Notify(batches, ids::kGrid, grid::GRIDN_ACTIVATE, 1, 0);  // closed: does not open
  EXPECT_FALSE(batches.model().is_open());
  Notify(batches, ids::kGrid, grid::GRIDN_ACTIVATE, 2, 0);
  ASSERT_TRUE(batches.model().is_open());
  EXPECT_TRUE(batches.animal_grid().isVisible());
  EXPECT_EQ(batches.animal_grid().GetCellText(1, 0), "DK1230004125");
  EXPECT_EQ(Type(batches, batches.animal_grid(), ids::kSecondGrid, 1, 1, "27"), -1);
  EXPECT_EQ(Type(batches, batches.animal_grid(), ids::kSecondGrid, 1, 1, "28"), 0);
  Save(batches, "test_batch_animals.png");
  batches.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);  // closes the batch, not the screen
  EXPECT_FALSE(batches.model().is_open());
  EXPECT_EQ(HoldFile(files()).Read(1)->animal(0).weight, 28);
}

TEST_F(RegisterScreensTest, BatchIdentityMakesTheIdFromItsParts) {
  BatchIdentityDialog identity;
  identity.Create();
  const std::pair<int, const char*> parts[] = {
      {ids::kYear, "10"}, {ids::kFarm, "123"}, {ids::kBarn, "1"}, {ids::kPen, "5"}, {ids::kRound, "2"}};
  for (const auto& [id, text] : parts) identity.SetDlgItemText(id, QString::fromLatin1(text));
  Save(identity, "batch_identity.png");
  identity.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_EQ(identity.batch_id(), 101231052);
}

TEST_F(RegisterScreensTest, GiltNumberingProposesFromTheSowsSeries) {
  GiltNumberingDialog numbering(files());
  ASSERT_NO_FATAL_FAILURE(OpenTodaysLitter(numbering));
  Command(numbering, ids::kAddCommand);
  ASSERT_EQ(numbering.grid().GetRowCount(), 2);
  const std::string year(FormatDayNumber(static_cast<int16_t>(kToday)).view().substr(4, 2));
  EXPECT_EQ(numbering.grid().GetCellText(1, 0), "DK12300046" + year);
  EXPECT_EQ(numbering.grid().GetCellText(1, 1), "B");  // the dashed series proposes a male first
  Save(numbering, "gilt_numbering.png");
}

TEST_F(RegisterScreensTest, YoungStockListsByKindAndMarksTreatmentsDone) {
  YoungStockDialog young(files());
  young.Create();
  ASSERT_EQ(young.grid().GetRowCount(), 6);  // four registrations and the new-entry row
  EXPECT_EQ(young.grid().GetCellText(2, 1), "Medicine");
  EXPECT_FALSE(young.grid().GetSortOnHeaderClick());
  Save(young, "young_stock.png");
  young.ChooseKind(kYoungDead);
  EXPECT_EQ(young.grid().GetRowCount(), 3);
  EXPECT_EQ(young.grid().GetColumnWidth(1), 0);
  EXPECT_EQ(Type(young, young.grid(), ids::kGrid, 2, 2, "2"), 0);  // a number on the new-entry row
  EXPECT_EQ(YoungStockFile(files()).count(), 5);
  EXPECT_EQ(YoungStockFile(files()).Read(4)->kind(), kYoungDead);

  YoungStockTreatmentDialog treatments(files());
  treatments.Create();
  ASSERT_EQ(treatments.grid().GetRowCount(), 2);
  EXPECT_EQ(treatments.grid().GetCellText(1, 1), "Vaccine");
  Tick(treatments.grid(), 1, 6);
  EXPECT_EQ(YoungStockFile(files()).count(), 6);
  EXPECT_EQ(YoungStockFile(files()).Read(5)->kind(), kYoungMedicine);
  Save(treatments, "young_stock_treatments.png");
}

TEST_F(RegisterScreensTest, TheKeysOfEveryRegisterScreen) {
  {
    OrdersDialog orders(files());
    orders.Create();
    ExpectRegisterKeys(orders, orders.grid(), {}, false);
  }
  {
    OrderAnimalsDialog animals(files());
    animals.SetOrder(0, *OrderFile(files()).Read(0));
    animals.Create();
    std::vector<int> ages;
    for (int item = 1; item <= 11; ++item) ages.push_back(item);
    ExpectRegisterKeys(animals, animals.grid(), ages, false);
    // A digit in the open age menu opens the breed menu (button 2); its
    // choice is taken.
    host_.clear();
    host_.AnswerMenuChar('2');
    host_.AnswerMenu(2);
    animals.grid().setFocus();
    QTest::keyClick(&animals.grid(), Qt::Key_NumberSign);
    ASSERT_EQ(host_.questions().size(), 2u);
    EXPECT_EQ(host_.questions()[1].menu_ids, (std::vector<int>{1, 2}));
    EXPECT_EQ(animals.command_bar()->button(1).text, QStringLiteral("Free"));
    EXPECT_EQ(host_.unexpected(), 0);
  }
  {
    TestBatchDialog batches(files());
    batches.Create();
    ExpectRegisterKeys(batches, batches.batch_grid(), {}, true);
  }
  {
    GiltNumberingDialog numbering(files());
    ASSERT_NO_FATAL_FAILURE(OpenTodaysLitter(numbering));
    ExpectRegisterKeys(numbering, numbering.grid(), {}, true);
  }
  {
    YoungStockDialog young(files());
    young.Create();
    ExpectRegisterKeys(young, young.grid(), {1, 2, 3, 4, 5, 6}, false);
    // A kind chosen through the keys: '#' then the menu's "Død".
    host_.AnswerMenu(4);
    young.grid().setFocus();
    QTest::keyClick(&young.grid(), Qt::Key_NumberSign);
    EXPECT_EQ(young.model().kind_filter(), kYoungDead);
  }
  {
    YoungStockTreatmentDialog treatments(files());
    treatments.Create();
    treatments.show();
    QApplication::setActiveWindow(&treatments);
    host_.AnswerMenu(3);
    treatments.grid().setFocus();
    QTest::keyClick(&treatments.grid(), Qt::Key_F1);
    EXPECT_EQ(treatments.model().shift(), 1);
    EXPECT_EQ(treatments.command_bar()->button(0).image, 13);
    // Last: its Escape closes the screen.
    ExpectRegisterKeys(treatments, treatments.grid(), {1, 2, 3}, true);
  }
}

TEST_F(RegisterScreensTest, OneTapOnTheWorkListButtonOpensTheTreatmentsOnce) {
  YoungStockDialog young(files());
  young.show();
  young.Create();
  QApplication::setActiveWindow(&young);
  ASSERT_TRUE(young.IsControlVisible(ids::kWorkList));
  int opened = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&opened] {
    if (auto* treatments = dynamic_cast<YoungStockTreatmentDialog*>(QApplication::activeModalWidget())) {
      ++opened;
      treatments->EndDialog(ui::IDOK);
    }
  });
  watcher.start(10);
  QTest::mouseClick(young.Item<QAbstractButton>(ids::kWorkList), Qt::LeftButton);
  QTest::qWait(50);
  watcher.stop();
  EXPECT_EQ(opened, 1);
}

TEST_F(RegisterScreensTest, GiltNumberingProposesAnIdThatPassesItsCheckAndAlwaysCloses) {
  Bytes sow = SowBytes(1, "1");
  sow[26] = 1;  // the series "DK4560001425", of another year than the litter's
  sow[27] = 6;
  const int16_t farrowed = static_cast<int16_t>(kToday - 800);
  GiltNumberingDialog numbering(files());
  ASSERT_TRUE(numbering.SetLitter(SowRecord::FromBytes(sow), 3, farrowed).ok());
  numbering.show();
  numbering.Create();
  QApplication::setActiveWindow(&numbering);
  char year[3];
  std::snprintf(year, sizeof year, "%02d", numbering.model().birth_year());
  ASSERT_STRNE(year, "25");
  // "Ret": the proposal is edited at once; Enter takes it without a word.
  Command(numbering, ids::kAddCommand);
  ASSERT_TRUE(QTest::qWaitFor([&] { return numbering.grid().OpenEditorWidget() != nullptr; }, 5000));
  auto* editor = dynamic_cast<QLineEdit*>(numbering.grid().OpenEditorWidget());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text().toStdString(), std::string("DK45600014") + year);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(host_.questions().empty());
  ASSERT_EQ(numbering.model().numbered(), 1);
  EXPECT_EQ(HoldFile(files()).Series(1), std::string("DK45600015") + year);

  // A typed id of another year is refused; the window's close still leaves,
  // giving up that edit and writing the litter.
  Command(numbering, ids::kAddCommand);
  ASSERT_TRUE(QTest::qWaitFor([&] { return numbering.grid().OpenEditorWidget() != nullptr; }, 5000));
  editor = dynamic_cast<QLineEdit*>(numbering.grid().OpenEditorWidget());
  ASSERT_NE(editor, nullptr);
  editor->clear();
  QTest::keyClicks(editor, "DK4560009901");
  host_.AnswerMessageBox(ui::IDOK);
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].text, QStringLiteral("Birth year and Id do not fit together"));
  ASSERT_TRUE(numbering.grid().m_bEditInProgress);
  numbering.close();
  QTest::qWait(50);
  EXPECT_TRUE(numbering.ended());
  EXPECT_EQ(numbering.model().numbered(), 1);
  Result<BatchRecord> litter = HoldFile(files()).Read(HoldFile(files()).batch_count() - 1);
  ASSERT_TRUE(litter.ok());
  EXPECT_EQ(litter->litter_count(), 1);
}

}  // namespace
}  // namespace veltrano::trugo
