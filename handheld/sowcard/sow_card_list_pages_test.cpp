// The sow card's list and station pages through its window on the sample
// herd: every kind of change to the supplementary registrations keeps the
// piglets the sow has (SowRecord +27) in step while the piglet-loss codes
// are in use; the statistics stay with the cycle grid; the work-list rule
// cells are pick lists. Pictures of pages 4-7 go to the test output folder.
#include "handheld/sowcard/testing/sow_card_window_fixture.h"

#include "handheld/grid/CellComboList.h"

namespace veltrano::trugo {
namespace {

using namespace card_test;

constexpr size_t kPigletsWithSow = 27;

class SowCardListPagesTest : public SowCardFeedingRowsTest {
 protected:
  using SowCardDialogTest::Stored;
  using SowCardFeedingRowsTest::Stored;

  // The herd's piglet-loss code range (settings offsets 7 and 9).
  void UsePigletLossCodes(int first, int last) {
    Bytes settings = ReadAll(Data() / "Herdwise.dat");
    for (auto [at, value] : {std::pair<size_t, int>{7, first}, {9, last}}) {
      settings[at] = static_cast<uint8_t>(value & 0xFF);
      settings[at + 1] = static_cast<uint8_t>(value >> 8);
    }
    WriteAll(Data() / "Herdwise.dat", settings);
    Reopen();
  }
  // Piglets with the sow as "Soer.dat" holds them.
  int StoredPiglets(int index) { return static_cast<int8_t>(StoredSow(index)[kPigletsWithSow]); }
  std::string Today() const {
    return std::string(FormatDayNumber(TodayDayNumber(), files_->settings().HerdDayBase).view());
  }
  // Opens the drop-down list of a rule cell by typing `first` on the grid,
  // types `more` into the list and ends it with Enter.
  static void TypeIntoRuleCell(grid::CGridCtrl& grid, int row, int column, QChar first, const QString& more) {
    QApplication::setActiveWindow(grid.window());
    grid.setFocus();
    grid.SetFocusCell(row, column);
    QTest::keyClicks(&grid, QString(first));
    QApplication::processEvents();
    auto* list = grid.findChild<grid::CellComboList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEditable());
    QWidget* keys = list->IsDropped() ? static_cast<QWidget*>(list->view()) : list;
    QTest::keyClicks(keys, more);
    QTest::keyClick(keys, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
  }
  // The row of the work page's entry for work without a rule.
  static int FreeEntryRow(SowCardDialog& card) {
    grid::CGridCtrl& grid = card.event_grid();
    for (int row = 1; row < grid.GetRowCount(); ++row) {
      if (grid.GetCellData(row, 1) == -1 && grid.GetCellText(row, 2).empty()) return row;
    }
    return -1;
  }
  // Two rules on the nursing sows' list.
  void TwoNursingRules() {
    WorkListRuleSet rules;
    for (const char* name : {"Scanning", "Foderkontrol"}) {
      ASSERT_TRUE(rules.AddRule(kStatusFarrowed));
      rules.rule(kStatusFarrowed, rules.count(kStatusFarrowed) - 1).SetWorkName(name);
    }
    ASSERT_TRUE(files_->settings_file().WriteWorkListRules(rules.EncodedCounts(), rules.EncodedRules()).ok());
  }
};

TEST_F(SowCardListPagesTest, EverySupplementaryChangeStoresThePigletsWithTheSow) {
  const int sow = SowWithKnownHistory();  // nursing 14 piglets
  UsePigletLossCodes(11, 12);
  // Stale, as a record can come from the desktop.
  StoreInSow(sow, kPigletsWithSow, {0});
  CardSowIndex = sow;
  CardOpenMode = -kPageSupplementary;
  SowCardDialog card(*files_);
  card.Create();
  grid::CGridCtrl& page = card.event_grid();
  EXPECT_EQ(StoredPiglets(sow), 0);

  // A new entry by its date, then its code and its count typed in place.
  RetypeCell(page, RowOf(card, 1, -1), 1, QString::fromStdString(Today()));
  ASSERT_EQ(Stored(sow).supplementary.count(), 1);
  EXPECT_EQ(StoredPiglets(sow), 14);
  RetypeCell(page, RowOf(card, 2, 0), 2, QStringLiteral("11"));
  RetypeCell(page, RowOf(card, 3, 0), 3, QStringLiteral("3"));
  EXPECT_EQ(Stored(sow).supplementary.rows[0].count(), 3);
  EXPECT_EQ(StoredPiglets(sow), 11);
  // A code outside the range: the three no longer count.
  RetypeCell(page, RowOf(card, 2, 0), 2, QStringLiteral("31"));
  EXPECT_EQ(StoredPiglets(sow), 14);

  // The field editor: code and count, stored with OK.
  Activate(card, ids::kEventGrid, RowOf(card, 1, 0), 1);
  ASSERT_EQ(card.edit_kind(), kEventSupplementary);
  RetypeCell(card.editor_grid(), 2, 1, QStringLiteral("12"));
  RetypeCell(card.editor_grid(), 3, 1, QStringLiteral("5"));
  EXPECT_EQ(StoredPiglets(sow), 14);  // nothing stored before OK
  PressOk(card);
  ASSERT_EQ(card.edit_kind(), 0);
  EXPECT_EQ(Stored(sow).supplementary.rows[0].count(), 5);
  EXPECT_EQ(StoredPiglets(sow), 9);

  // Deleting the registration gives the piglets back.
  page.SetFocusCell(RowOf(card, 1, 0), 1);
  host_.AnswerMessageBox(ui::IDOK);
  card.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdDelete, 0), 0);
  EXPECT_EQ(Stored(sow).supplementary.count(), 0);
  EXPECT_EQ(StoredPiglets(sow), 14);
  EXPECT_EQ(host_.unexpected(), 0);
  card.EndDialog(ui::IDOK);
}

TEST_F(SowCardListPagesTest, TheStatisticsStayWithTheCycleGridWhenSteppingOnOtherPages) {
  // Two neighbours in the table with different figures.
  auto statistics = [&](int index) {
    SowCardModel model(*files_);
    model.set_sow_index(index);
    EXPECT_TRUE(model.LoadEvents(true).ok());
    EXPECT_TRUE(model.DeriveCycle(kPageOverview, nullptr).ok());
    return FormatStatistics(model.cycle().statistics);
  };
  int first = -1;
  for (int i = 0; i + 1 < sows().size() && first < 0; ++i) {
    if (statistics(i) != statistics(i + 1)) first = i;
  }
  ASSERT_GE(first, 0);
  const StatisticsTexts next = statistics(first + 1);

  // The card waits for a number; each page is chosen from the page menu.
  SowCardDialog card(*files_);
  card.Create();
  auto choose_page = [&](int page) {
    host_.AnswerMenu(page + 1);
    card.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdPageMenu, 0), 0);
    ASSERT_EQ(card.page(), page);
  };
  for (int page : {kPageSupplementary, kPageMedicine, kPageWork, kPageStation}) {
    choose_page(page);
    TypeAndEnter(card, ids::kSowNumber, grid::ToDisplayText(sows().at(first).number()));
    ASSERT_EQ(card.sow_index(), first);
    EXPECT_TRUE(card.stats_grid().isHidden()) << page;
    // Cursor down in the sow number steps to the next sow.
    QTest::keyClick(card.Edit(ids::kSowNumber), Qt::Key_Down);
    ASSERT_EQ(card.sow_index(), first + 1) << page;
    EXPECT_TRUE(card.stats_grid().isHidden()) << page;
    // Back on the cycle grid: her figures, not the first sow's.
    choose_page(kPageOverview);
    EXPECT_FALSE(card.stats_grid().isHidden()) << page;
    for (int row = 0; row < 5; ++row) {
      EXPECT_EQ(card.stats_grid().GetCellText(row, 1), next[static_cast<size_t>(row)][0]) << page << row;
      EXPECT_EQ(card.stats_grid().GetCellText(row, 3), next[static_cast<size_t>(row)][1]) << page << row;
    }
  }
  EXPECT_EQ(host_.unexpected(), 0);
  card.EndDialog(ui::IDOK);
}

TEST_F(SowCardListPagesTest, RuleCellsArePickListsThatTakeNoTyping) {
  TwoNursingRules();
  const int sow = NursingSow(10);
  CardSowIndex = sow;
  CardOpenMode = -kPageWork;
  SowCardDialog card(*files_);
  card.Create();
  // A work item without a rule, on the free entry's row.
  RetypeCell(card.event_grid(), FreeEntryRow(card), 1, QString::fromStdString(Today()));
  ASSERT_EQ(Stored(sow).work.count(), 1);
  ASSERT_EQ(Stored(sow).work.rows[0].rule(), 0);

  // On the page: 'F' picks "Foderkontrol"; typed text matching no rule
  // changes nothing.
  TypeIntoRuleCell(card.event_grid(), RowOf(card, 2, 0), 2, QChar('F'), QString());
  EXPECT_EQ(Stored(sow).work.rows[0].rule(), 2);
  EXPECT_EQ(card.event_grid().GetCellText(RowOf(card, 2, 0), 2), "Foderkontrol");
  TypeIntoRuleCell(card.event_grid(), RowOf(card, 2, 0), 2, QChar('x'), QStringLiteral("yz"));
  EXPECT_EQ(Stored(sow).work.rows[0].rule(), 2);
  EXPECT_EQ(card.event_grid().GetCellText(RowOf(card, 2, 0), 2), "Foderkontrol");

  // The field editor's "Arbejd" row alike.
  Activate(card, ids::kEventGrid, RowOf(card, 1, 0), 1);
  ASSERT_EQ(card.edit_kind(), kEventWorkItem);
  ASSERT_EQ(card.editor_grid().GetCellText(2, 0), TableText(6, 36));
  TypeIntoRuleCell(card.editor_grid(), 2, 1, QChar('q'), QStringLiteral("rs"));
  EXPECT_EQ(card.editor().event.rule(), 2);
  TypeIntoRuleCell(card.editor_grid(), 2, 1, QChar('S'), QString());
  EXPECT_EQ(card.editor().event.rule(), 1);
  PressOk(card);
  EXPECT_EQ(Stored(sow).work.rows[0].rule(), 1);
  EXPECT_EQ(host_.unexpected(), 0);
  card.EndDialog(ui::IDOK);
}

TEST_F(SowCardListPagesTest, PicturesOfPagesFourToSeven) {
  TwoNursingRules();
  const int sow = SowWithMedicine(*files_);
  const char* names[] = {"supplementary", "medicine", "work", "station"};
  for (int language : {0, 1}) {
    LanguageIndex = language;
    for (int page = kPageSupplementary; page <= kPageStation; ++page) {
      CardSowIndex = sow;
      CardOpenMode = -page;
      SowCardDialog card(*files_);
      card.Create();
      EXPECT_TRUE(card.stats_grid().isHidden());
      const std::string name = "sow_card_" + std::string(names[page - kPageSupplementary]) + "_" +
                               std::string(LanguageCode(language)) + ".png";
      testsupport::SaveScreenshot(card, name);
      card.EndDialog(ui::IDOK);
    }
  }
}

}  // namespace
}  // namespace veltrano::trugo
