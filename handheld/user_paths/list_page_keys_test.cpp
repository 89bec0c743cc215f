// A new entry on the sow card's list pages made with the keys alone: the
// date typed on the new-entry row and Enter make the entry, the page is
// shown again with the keys on the entry's next cell, and each value typed
// and Enter moves on along the entry; the card's "ok" closes it with the
// entry stored whole in "Haen.dat".
#include <functional>
#include <string>
#include <vector>

#include "handheld/datastore/day_number.h"
#include "handheld/datastore/event_record.h"
#include "handheld/registers/worklist/work_list_rule.h"
#include "handheld/shell/handover.h"
#include "handheld/sowcard/card_opening.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "handheld/user_paths/user_path_fixture.h"

namespace veltrano::trugo {
namespace {

class ListPageKeysTest : public UserPathFixture {
 protected:
  // A sow the card shows in status `status`; -1 when the herd has none.
  int SowInStatus(int status) {
    SowCardModel model(files());
    for (int i = 0; i < files().sow_table().size(); ++i) {
      model.set_sow_index(i);
      if (!model.LoadEvents(true).ok() || !model.DeriveCycle(kPageOverview, nullptr).ok()) continue;
      if (model.status() == status) return i;
    }
    return -1;
  }
  // Two work rules on the list of `status`.
  void TwoRules(int status) {
    WorkListRuleSet rules;
    for (const char* name : {"Scanning", "Foderkontrol"}) {
      ASSERT_TRUE(rules.AddRule(status));
      rules.rule(status, rules.count(status) - 1).SetWorkName(name);
    }
    ASSERT_TRUE(files().settings_file().WriteWorkListRules(rules.EncodedCounts(), rules.EncodedRules()).ok());
  }
  // The user chooses `page` in the card's page menu.
  void ChoosePage(SowCardDialog& card, int page) {
    host_.AnswerMenu(page + 1);
    TapBarButton(card, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(card.page(), page);
  }
  // The user taps the date cell of the page's new-entry row.
  static void TapNewEntryDate(SowCardDialog& card) {
    grid::CGridCtrl& grid = card.event_grid();
    int row = -1;
    for (int r = grid.GetRowCount() - 1; r > 0 && row < 0; --r) {
      if (grid.GetCellData(r, 1) == -1 && grid.GetCellText(r, 1).empty()) row = r;
    }
    ASSERT_GT(row, 0);
    grid.EnsureVisible(row, 1);
    grid::GridRect cell;
    ASSERT_TRUE(grid.GetCellBounds(row, 1, &cell));
    const QPoint at(grid.ClientOrigin() + QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid.GetFocusCell().row, row);
  }
  // Where a key goes: an open drop-down list takes the keys, as it does on
  // the screen; else the focused control.
  static QWidget* KeyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
    }
    return QApplication::focusWidget();
  }
  static void TypeAndEnter(const std::string& text) {
    for (char c : text) {
      ASSERT_NE(KeyTarget(), nullptr);
      QTest::keyClick(KeyTarget(), c);
      QCoreApplication::processEvents();
    }
    ASSERT_NE(KeyTarget(), nullptr);
    QTest::keyClick(KeyTarget(), Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  std::string EventAt(int64_t position) {
    return FileBytes("Haen.dat").substr(static_cast<std::size_t>(12 + position * 44), 44);
  }
  static std::string TextAt(const std::string& record, int at, int size) {
    std::string text = record.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(size));
    return text.substr(0, text.find('\0'));
  }
};

// One list page: what is typed after the date, one value a cell, each
// ended with Enter, and what the new entry then holds.
struct ListPageEntry {
  int page;
  const char* name;
  std::vector<std::string> typed;
  std::function<void(const std::string& record)> check;
};

TEST_F(ListPageKeysTest, ANewEntryIsTypedWholeWithDateValuesAndEnter) {
  const int sow = SowInStatus(kStatusMated);
  ASSERT_GE(sow, 0);
  TwoRules(kStatusMated);
  const ListPageEntry pages[] = {
      {kPageSupplementary, "supplementary", {"11", "3"},
       [](const std::string& r) {
         EXPECT_EQ(TextAt(r, event_layout::kSupplementaryCode, event_layout::kCodeSize), "11");
         EXPECT_EQ(Int16At(r, event_layout::kSupplementaryCount), 3);
       }},
      {kPageMedicine, "medicine", {"1002", "2.5"},
       [](const std::string& r) {
         EXPECT_EQ(Int32At(r, event_layout::kMedicineJournal), 1002);
         EXPECT_EQ(Int16At(r, event_layout::kMedicineAmount), 25);
       }},
      // 'F' picks "Foderkontrol" in the rule cell's list.
      {kPageWork, "work", {"F", "Ole"},
       [](const std::string& r) {
         EXPECT_EQ(Int16At(r, event_layout::kWorkRule), 2);
         EXPECT_EQ(TextAt(r, event_layout::kWorkPerson, event_layout::kPersonSize), "Ole");
       }},
  };
  const std::string today(FormatDayNumber(TodayDayNumber(), files().settings().HerdDayBase).view());
  for (const ListPageEntry& p : pages) {
    SCOPED_TRACE(p.name);
    CardSowIndex = sow;
    CardOpenMode = -kPageOverview;
    SowCardDialog card(files());
    Show(card);
    ChoosePage(card, p.page);
    const EventRowList& list = card.model().lists().ForKind(p.page + 2);
    const int before = list.count();
    grid::CGridCtrl& grid = card.event_grid();

    TapNewEntryDate(card);
    TypeAndEnter(today);
    ASSERT_EQ(list.count(), before + 1);
    const int64_t position = list.positions.back();
    // Each value goes into the entry's next cell.
    for (size_t k = 0; k < p.typed.size(); ++k) {
      const grid::CellId at = grid.GetFocusCell();
      ASSERT_TRUE(grid.IsCellInGrid(at.row, at.col)) << k;
      EXPECT_EQ(QApplication::focusWidget(), &grid) << k;
      EXPECT_EQ(grid.GetCellData(at.row, at.col), before) << k;
      EXPECT_EQ(at.col, static_cast<int>(k) + 2) << k;
      TypeAndEnter(p.typed[k]);
    }
    EXPECT_FALSE(grid.m_bEditInProgress);
    PressOk(card);
    EXPECT_TRUE(card.ended());
    const std::string record = EventAt(position);
    EXPECT_EQ(Int16At(record, event_layout::kDay), TodayDayNumber());
    EXPECT_EQ(record.at(event_layout::kKindFlags) & 0x0F, p.page + 2);
    p.check(record);
    EXPECT_EQ(host_.unexpected(), 0);
  }
}

}  // namespace
}  // namespace veltrano::trugo
