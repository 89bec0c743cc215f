// The synchronisation screen's job list, in every language, with the widest
// texts it shows: the columns are at least as wide as the screen lays them
// out and as their texts need, and what lies past the window's edge is
// reached with taps on the sideways scroll bar.
#include <QApplication>
#include <QScrollBar>

#include "handheld/grid/GridTextFit.h"
#include "handheld/resources/texts/language.h"
#include "handheld/user_paths/drawn_texts_check.h"
#include "handheld/user_paths/sync_job_list_desk.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "testing/support/screenshot.h"

namespace veltrano::trugo {
namespace {

// The cell lies whole inside the list's window, clear of its bars (its last
// pixel column is the grid line, which may fall on the window's edge).
bool CellInView(grid::CGridCtrl& list, int row, int col) {
  grid::GridRect cell;
  if (!list.GetCellBounds(row, col, &cell)) return false;
  const grid::GridRect window = list.GetClientRect();
  return cell.left >= 0 && cell.right <= window.right;
}

QScrollBar* SidewaysBar(grid::CGridCtrl& list) {
  for (QScrollBar* bar : list.findChildren<QScrollBar*>()) {
    if (bar->orientation() == Qt::Horizontal) return bar;
  }
  return nullptr;
}

// Taps the bar at its left or right end (its arrow, or the end of its
// track) until the cell is in view; false when it never comes.
bool TapBarUntilInView(grid::CGridCtrl& list, QScrollBar& bar, bool rightwards, int row, int col) {
  const QPoint end(rightwards ? bar.width() - 2 : 1, bar.height() / 2);
  for (int tap = 0; tap < 100 && !CellInView(list, row, col); ++tap) {
    QTest::mouseClick(&bar, Qt::LeftButton, {}, end);
    QCoreApplication::processEvents();
  }
  return CellInView(list, row, col);
}

class SyncJobListTest : public UserPathFixture {};

TEST_F(SyncJobListTest, EveryTextIsWholeAndTheColumnsPastTheWindowAreReachedSideways) {
  SyncJobListDesk desk(files());
  const int kLeastWidths[3] = {90, 80, 70};
  for (int language = 0; language < kLanguageCount; ++language) {
    const std::string code(LanguageCode(language));
    SCOPED_TRACE(code);
    UseLanguage(language);
    std::unique_ptr<sync::SyncDialog> screen = desk.Open();
    QApplication::setActiveWindow(screen.get());
    grid::CGridCtrl& list = screen->job_list();
    ASSERT_EQ(list.GetRowCount(), SyncJobListDesk::kRows);
    const int own = screen->screen().client().device_row();
    ASSERT_GE(own, 1);
    ASSERT_EQ(list.GetCellText(own, 0), desk.device_name());

    std::vector<DrawnTextFault> faults;
    for (const grid::CellTextFault& cell : grid::CheckShownTexts(list)) {
      faults.push_back({"synchronisation", "job list", cell.row, cell.col, code, cell.text, cell.problem});
    }
    EXPECT_TRUE(faults.empty()) << Listing(faults);
    for (int col = 0; col < 3; ++col) EXPECT_GE(list.GetColumnWidth(col), kLeastWidths[col]) << col;

    // The fifteen wide letters alone pass the list's window with the others.
    ASSERT_GT(list.GetTotalWidth(), list.GetClientRect().Width());
    QScrollBar* bar = SidewaysBar(list);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisibleTo(&list));
    if (language == 1) testsupport::SaveScreenshot(*screen, "sync_job_list_wide_name.png");
    EXPECT_TRUE(CellInView(list, own, 0));
    const int last = SyncJobListDesk::kRows - 1;
    ASSERT_FALSE(CellInView(list, last, 2));
    EXPECT_TRUE(TapBarUntilInView(list, *bar, true, last, 2));
    EXPECT_EQ(bar->value(), list.GetScrollPosition(grid::kHorzBar));
    // The name's first letters went out of view, and come back.
    EXPECT_FALSE(CellInView(list, own, 0));
    EXPECT_TRUE(TapBarUntilInView(list, *bar, false, own, 0));
    EXPECT_EQ(list.GetScrollPosition(grid::kHorzBar), 0);
  }
}

}  // namespace
}  // namespace veltrano::trugo
