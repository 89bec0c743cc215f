// The grid's rules without a window and without a QGuiApplication: storage,
// default cells, the item interface, sorting, geometry and scrolling, keys
// and the order of the notifications.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridCore.h"
#include "handheld/grid/GridEditorWindow.h"
#include "handheld/grid/GridTestSupport.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo::grid {
namespace {

using testing::kPostedCommand;
using testing::Note;
using testing::RecordingGrid;
using veltrano::ui::VK_DELETE;
using veltrano::ui::VK_DOWN;
using veltrano::ui::VK_NEXT;
using veltrano::ui::VK_TAB;
using veltrano::ui::VK_UP;

// A list as the screens build it: one header row, rows 20 high, columns 40
// wide, margin 0.
void BuildList(GridCore& grid, int rows, int cols, int fixedRows = 1, int fixedCols = 0) {
  // The sizes come last, once every row and column exists: a row or column past the counts has no
  // size (GetRowHeight gives -1 there), so setting it earlier would be lost. The fixed counts
  // follow the counts because SetFixedRowCount can itself grow a smaller grid.
  grid.SetDefaultCellMargin(0);
  grid.SetRowCount(rows);
  grid.SetColumnCount(cols);
  grid.SetFixedRowCount(fixedRows);
  grid.SetFixedColumnCount(fixedCols);
  for (int r = 0; r < rows; ++r) grid.SetRowHeight(r, 20);
  for (int c = 0; c < cols; ++c) grid.SetColumnWidth(c, 40);
}

// The tap point for the stylus cases; the cell must be in view, since GetCellBounds fails for a
// cell that is not. Integer halves round down, so a 40-wide cell at x = 40 gives x = 60 when its
// right edge is exclusive.
GridPoint CentreOf(GridCore& grid, int row, int col) {
  GridRect r;
  EXPECT_TRUE(grid.GetCellBounds(row, col, &r));
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A grid whose in-place editor only holds a text.
class EditingGrid : public RecordingGrid {
 public:
  // The editor is a member of the grid, so the pointer CreateTextEditor hands out stays valid for
  // the grid's whole life and nothing has to free it.
  explicit EditingGrid(std::string text) { editor.text = std::move(text); }
  struct Editor : GridEditorWindow {
    std::string text;
    // The text the grid reads back when the edit ends; it is what ends up in the cell once the
    // screen accepts the end.
    std::string EditorText() const override { return text; }
    // Closing and typing do nothing, so only the grid's own side of an edit is exercised.
    void CloseEditor() override {}
    void TypeChar(uint32_t) override {}
  } editor;
  GridEditorWindow* CreateTextEditor(GridRect, uint32_t, int32_t, int32_t, const std::string&,
                                     uint32_t, int16_t) override {
    return &editor;
  }
};

// Each of the four default cells is checked, the fixed ones differing only in their back colour.
TEST(GridDefaultCells, WithoutScreenContextTakeFallbackSizes) {
  GridCore grid;
  for (bool fixedRow : {false, true}) {
    for (bool fixedCol : {false, true}) {
      const CGridDefaultCell* cell = grid.GetDefaultCell(fixedRow, fixedCol);
      EXPECT_EQ(cell->GetDefaultWidth(), 40);
      EXPECT_EQ(cell->GetDefaultHeight(), 16);
      EXPECT_EQ(cell->GetTextMargin(), 1u);  // the grid's own margin overrides 3
      EXPECT_EQ(cell->GetTextFormat(), 0x826u);
      EXPECT_EQ(cell->GetForeColour(), 0x000000u);
      EXPECT_EQ(cell->GetBackColour(), fixedRow || fixedCol ? 0xC0C0C0u : 0xFFFFFFu);
      EXPECT_TRUE(cell->GetStateBits() & state::kReadOnly);
    }
  }
  // The four default cells are separate objects, so changing one (as SetTextFormat does below)
  // cannot leak into another.
  EXPECT_NE(grid.GetDefaultCell(true, true), grid.GetDefaultCell(true, false));
  EXPECT_NE(grid.GetDefaultCell(false, true), grid.GetDefaultCell(false, false));
  // A default cell made outside a grid keeps margin 3 and its own format, which shows that the
  // grid's constructor changes both.
  CGridDefaultCell bare;
  EXPECT_EQ(bare.GetTextMargin(), 3u);
  EXPECT_EQ(bare.GetTextFormat(), 0x824u);
}

// The fixed counts are set while there is one row, then the grid grows to three rows, so rows 1
// and 2 are made after the fixed column exists and must still take its bits: (2,0) lies in the
// fixed column, (2,1) is scrollable and (0,0) is the corner.
TEST(GridDefaultCells, NewCellsTakeFixedBitsAndTheDefaultFormat) {
  GridCore grid(0, 0, 0, 0);
  grid.SetRowCount(1);
  grid.SetColumnCount(3);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.SetRowCount(3);
  EXPECT_EQ(grid.GetCellState(2, 0), 0x50u);
  EXPECT_EQ(grid.GetCellState(2, 1), 0u);
  EXPECT_EQ(grid.GetCellState(0, 0), 0x70u);
  EXPECT_EQ(grid.GetCellFormat(2, 1), 0x826u);
  // A cell's unset margin and format follow its default cell.
  grid.SetCellFormat(1, 1, kDefaultFormat);
  // (1,1) was set back to kDefaultFormat, so it shows the changed default; (0,1) is in the fixed
  // row and follows its own default cell, which still holds 0x826.
  grid.GetDefaultCell(false, false)->SetTextFormat(0x24);
  EXPECT_EQ(grid.GetCellFormat(1, 1), 0x24u);
  EXPECT_EQ(grid.GetCellFormat(0, 1), 0x826u);
}

// A back colour set before row 0 becomes a header is reset to kDefaultColour, so the header draws
// with its default cell's colour.
TEST(GridCounts, FixedRowsTakeHeaderColoursAndGrowTheGrid) {
  GridCore grid;
  grid.SetRowCount(3);
  grid.SetColumnCount(2);
  grid.SetCellBackColour(0, 1, 0x0000FF);
  grid.SetFixedRowCount(1);
  EXPECT_EQ(grid.GetCellState(0, 1) & 0x30u, 0x30u);
  EXPECT_EQ(grid.GetCellBackColour(0, 1), kDefaultColour);

  // Asking for more fixed rows than there are rows is not refused: the grid grows to two rows.
  GridCore one;
  one.SetRowCount(1);
  one.SetColumnCount(1);
  EXPECT_TRUE(one.SetFixedRowCount(2));
  EXPECT_EQ(one.GetRowCount(), 2);
  EXPECT_EQ(one.GetFixedRowCount(), 2);
}

// With no rows left there can be no fixed rows either, but the column count and a column's own
// width survive; GetCell answers null as row 0 no longer exists.
TEST(GridCounts, RowCountZeroKeepsColumns) {
  GridCore grid;
  BuildList(grid, 5, 3);
  grid.SetColumnWidth(2, 77);
  grid.SetRowCount(0);
  EXPECT_EQ(grid.GetRowCount(), 0);
  EXPECT_EQ(grid.GetFixedRowCount(), 0);
  EXPECT_EQ(grid.GetColumnCount(), 3);
  EXPECT_EQ(grid.GetColumnWidth(2), 77);
  EXPECT_EQ(grid.GetCell(0, 0), nullptr);
}

// Whether the deleted row is the header, a row above the focus or the focus row itself, the focus
// is not shifted to follow its cell but cleared to (-1, -1). Deleting row 0 also takes the only
// fixed row.
TEST(GridCounts, DeleteRowAlwaysClearsTheFocus) {
  for (int victim : {0, 2, 3}) {  // a fixed row, a row above the focus, the focus row
    RecordingGrid grid;
    BuildList(grid, 6, 2);
    grid.SetFocusCell(3, 1);
    ASSERT_TRUE(grid.DeleteRow(victim));
    EXPECT_EQ(grid.GetFocusCell(), CellId(-1, -1)) << victim;
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(grid.GetFixedRowCount(), victim == 0 ? 0 : 1);
  }
  // On an empty grid DeleteRow fails, and reading text outside the grid gives an empty string
  // rather than failing.
  GridCore grid;
  EXPECT_FALSE(grid.DeleteRow(0));
  EXPECT_EQ(grid.GetCellText(-1, 0), "");
  EXPECT_EQ(grid.GetCellText(7, 7), "");
}

// Cells of this class fail to be made once the budget is spent.
int g_cellBudget = 0;
// The counter drops on each call and the call throws once it was already at zero or below, so a
// budget of n lets exactly n cells be made: with 7, the calls seeing 7 down to 1 succeed and the
// eighth throws.
const GridCellClass kBudgetCell = {"BudgetCell", []() -> std::unique_ptr<CGridCellBase> {
                                     if (g_cellBudget-- <= 0) throw std::bad_alloc();
                                     return std::make_unique<CGridCell>();
                                   }};

// The columns are set while there are no rows, so no cell of the budget class is made yet. Three
// columns need three cells a row: the budget of 7 covers rows 0 and 1 (six cells) and one cell of
// row 2, and the half-built row is dropped, so the count stays 2 and row 2 has no height.
TEST(GridCounts, OutOfMemoryLeavesCountsMatchingTheCells) {
  GridCore grid;
  grid.SetColumnCount(3);
  grid.SetDefaultCellClass(kBudgetCell);
  g_cellBudget = 7;  // two whole rows and one cell of a third
  EXPECT_FALSE(grid.SetRowCount(5));
  EXPECT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(grid.GetRowHeight(2), -1);
  for (int r = 0; r < grid.GetRowCount(); ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NE(grid.GetCell(r, c), nullptr);
  }
  // Row 0 gets its new cell and row 1 fails; the cell added to row 0 is removed again, so every
  // row still has three cells.
  g_cellBudget = 1;  // one new column in one row only
  EXPECT_FALSE(grid.SetColumnCount(4));
  EXPECT_EQ(grid.GetColumnCount(), 3);
  EXPECT_EQ(grid.GetColumnWidth(3), -1);
  EXPECT_EQ(grid.GetCell(0, 3), nullptr);
  g_cellBudget = 100;
  EXPECT_TRUE(grid.SetColumnCount(4));
  EXPECT_NE(grid.GetCell(1, 3), nullptr);
}

// Only the fields the mask names are taken: text, state and back colour are set, while data keeps
// 0.
TEST(GridItems, MaskDecidesWhatIsSetAndStateIsReplacedWhole) {
  GridCore grid;
  BuildList(grid, 3, 2);
  GridItem item;
  item.row = 1;
  item.col = 1;
  item.mask = 0x19;
  item.text = "42";
  item.state = state::kReadOnly;
  item.backColour = 0xBFBFBF;
  ASSERT_TRUE(grid.SetCellFromItem(&item));
  EXPECT_EQ(grid.GetCellText(1, 1), "42");
  EXPECT_EQ(grid.GetCellState(1, 1), state::kReadOnly);  // the modified bit was overwritten
  EXPECT_EQ(grid.GetCellBackColour(1, 1), 0xBFBFBFu);
  EXPECT_EQ(grid.GetCellData(1, 1), 0);

  // A mask with only the edit limit changes nothing else. Switching the cell to a check cell
  // afterwards keeps its text, back colour and edit limit, which the checks below read from the
  // new object.
  item.mask = mask::kEditLimit;
  item.editLimit = 6;
  ASSERT_TRUE(grid.SetCellFromItem(&item));
  ASSERT_TRUE(grid.SetCellType<CGridCellCheck>(1, 1));
  auto* cell = dynamic_cast<CGridCellCheck*>(grid.GetCell(1, 1));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetEditLimit(), 6);
  EXPECT_EQ(cell->GetTextValue(), "42");
  EXPECT_EQ(cell->GetBackColour(), 0xBFBFBFu);
  // Row 9 is outside the three-row grid; both it and a null item give false.
  item.row = 9;
  EXPECT_FALSE(grid.SetCellFromItem(&item));
  EXPECT_FALSE(grid.SetCellFromItem(nullptr));
}

// Sorts one column of texts and reads it back.
std::vector<std::string> SortColumn(std::vector<std::string> texts, bool ascending) {
  GridCore grid;
  BuildList(grid, static_cast<int>(texts.size()) + 1, 1);
  for (size_t i = 0; i < texts.size(); ++i) {
    grid.SetCellText(static_cast<int>(i) + 1, 0, texts[i]);
    grid.SetRowHeight(static_cast<int>(i) + 1, 10 + static_cast<int>(texts[i].size()));
  }
  grid.SortRowsByColumn(0, ascending);
  std::vector<std::string> out;
  for (int r = 1; r < grid.GetRowCount(); ++r) {
    out.push_back(grid.GetCellText(r, 0));
    // The row height travels with its row.
    EXPECT_EQ(grid.GetRowHeight(r), 10 + static_cast<int>(out.back().size()));
  }
  return out;
}

// The first case has lengths 0 to 3, so length alone decides; descending reverses the whole order.
// Upper case sorts first as its code points (65, 66) are below 97. In the last case "99" is the
// only two-character text, "207" has three, and of the two four-character texts "0207" precedes
// "1000" because '0' is below '1'.
TEST(GridSort, ShorterTextFirstThenCodePoints) {
  struct Case {
    std::vector<std::string> in;
    bool ascending;
    std::vector<std::string> out;
  };
  const std::vector<Case> cases = {
      {{"10", "9", "100", ""}, true, {"", "9", "10", "100"}},
      {{"10", "9", "100", ""}, false, {"100", "10", "9", ""}},
      {{"b", "B", "a", "A"}, true, {"A", "B", "a", "b"}},
      // CP1252: 0x80 is the euro sign (U+20AC), above e-acute (U+00E9).
      {{"\x80", "\xE9", "z"}, true, {"z", "\xE9", "\x80"}},
      {{"0207", "207", "1000", "99"}, true, {"99", "207", "0207", "1000"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SortColumn(c.in, c.ascending), c.out);
}

// Check cells with no text compare by their check state alone, so the states 1, 0, 1, 0 come out
// 0, 0, 1, 1 ascending.
TEST(GridSort, EmptyCheckCellsSortByTheirState) {
  GridCore grid;
  BuildList(grid, 5, 1);
  const int checks[] = {1, 0, 1, 0};
  for (int r = 1; r <= 4; ++r) {
    grid.SetCellType<CGridCellCheck>(r, 0);
    // The false keeps SetCheck from notifying, as the check-cell case below shows.
    dynamic_cast<CGridCellCheck*>(grid.GetCell(r, 0))->SetCheck(checks[r - 1], false);
    grid.SetCellData(r, 0, r);
  }
  grid.SortRowsByColumn(0, true);
  std::vector<int> sorted;
  for (int r = 1; r <= 4; ++r) sorted.push_back(dynamic_cast<CGridCellCheck*>(grid.GetCell(r, 0))->GetCheck());
  EXPECT_EQ(sorted, (std::vector<int>{0, 0, 1, 1}));
}

// A tap is a stylus-down and stylus-up at the same point, here the centre of column 1's header.
TEST(GridSort, HeaderTapsSortAndReverseAndAnEditDropsTheArrow) {
  RecordingGrid grid;
  BuildList(grid, 4, 2);
  grid.SetSortOnHeaderClick(true);
  grid.SetCellText(1, 1, "3");
  grid.SetCellText(2, 1, "1");
  grid.SetCellText(3, 1, "2");
  auto tapHeader = [&] {
    const GridPoint p = CentreOf(grid, 0, 1);
    grid.StylusDown(veltrano::ui::MK_LBUTTON, p);
    grid.StylusUp(veltrano::ui::MK_LBUTTON, p);
  };
  tapHeader();
  EXPECT_EQ(grid.GetSortedColumn(), 1);
  EXPECT_TRUE(grid.IsSortAscending());
  EXPECT_EQ(grid.GetCellText(1, 1), "1");
  // A second tap on the column already sorted reverses the order instead of sorting ascending
  // again.
  tapHeader();
  EXPECT_FALSE(grid.IsSortAscending());
  EXPECT_EQ(grid.GetCellText(1, 1), "3");
  // Changing a cell of the sorted column clears the sorted column to -1 but leaves the rows where
  // they are.
  grid.SetCellText(2, 1, "9");
  EXPECT_EQ(grid.GetSortedColumn(), -1);
  EXPECT_EQ(grid.GetCellText(1, 1), "3");  // no re-sort
}

// The fixed row is 20 high and the fixed column 40 wide, so y = 25 falls in row 1 (20 to 39) and x
// = 39 is the last pixel of column 0. The five columns end at x = 200, so x = 201 lies past them
// and gives column -1, as does a negative x.
TEST(GridGeometry, HitTestsFollowTheRunningSums) {
  GridCore grid;
  grid.SetWindowSize(240, 200);
  BuildList(grid, 10, 5, 1, 1);
  EXPECT_EQ(grid.GetCellAtPoint({39, 25}), CellId(1, 0));
  EXPECT_EQ(grid.GetCellAtPoint({40, 25}), CellId(1, 1));  // first pixel after a cell
  EXPECT_EQ(grid.GetCellAtPoint({5, 5}), CellId(0, 0));
  EXPECT_EQ(grid.GetCellAtPoint({201, 25}).col, -1);      // past the last column
  EXPECT_EQ(grid.GetCellAtPoint({-1, 25}).col, -1);
}

// A divider is recognised only in the header row: x = 80 to 82 near the left edge of column 2 and
// x = 118 to 119 near its right edge, but not at x = 0 or 1, where the grid begins; x = 38 is near
// the right edge of column 0.
TEST(GridGeometry, DividerHitsInTheHeaderRowOnly) {
  GridCore grid;
  grid.SetWindowSize(240, 200);
  BuildList(grid, 10, 5);
  struct Case {
    int x;
    int y;
    bool onDivider;
  };
  // Column 2 spans x = 80..119.
  const std::vector<Case> cases = {
      {80, 5, true},   {81, 5, true},   {82, 5, true},  {83, 5, false}, {117, 5, false},
      {118, 5, true},  {119, 5, true},  {0, 5, false},  {1, 5, false},  {38, 5, true},
      {80, 25, false}, {119, 25, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid.IsOverColumnDivider({c.x, c.y}), c.onDivider) << c.x << "," << c.y;
  }
  // Row dividers are recognised only over a fixed column, and this grid has none.
  EXPECT_FALSE(grid.IsOverRowDivider({50, 40}));  // no fixed column
}

// With the rows exactly filling the 200-pixel window no bar shows; one more pixel in row 9 makes
// 201 and brings the vertical bar. Its page is the 200 pixels less the 20-pixel header row. The
// bar takes 13 pixels of width, leaving 227, where the four 40-wide columns (160) still fit, so no
// horizontal bar.
TEST(GridScroll, VerticalBarAppearsForOnePixelMore) {
  GridCore grid;
  grid.SetWindowSize(240, 200);
  BuildList(grid, 10, 4);  // header 20 + 9 rows of 20 = exactly 200
  EXPECT_FALSE(grid.IsVertBarShown());
  EXPECT_EQ(grid.GetVertScrollLimit(), 0);
  grid.SetRowHeight(9, 21);
  EXPECT_TRUE(grid.IsVertBarShown());
  EXPECT_FALSE(grid.IsHorzBarShown());
  EXPECT_EQ(grid.GetVertScrollLimit(), 180);
  EXPECT_EQ(grid.ScrollBar(kVertBar).page, 180);
  EXPECT_EQ(grid.GetClientRect().right, 240 - kScrollBarWidth);
}

// Each bar takes room from the other direction, also when it is the other
// bar that brings it; at the end of both ranges the last row and column show
// whole. Recomputing with the bars shown gives the same bars again.
TEST(GridScroll, BarsThatBringEachOtherStillReachTheLastRowAndColumn) {
  struct Case {
    const char* name;
    int rows;  // header row included, all 20 high, in a window 100 high
    int cols;  // all 40 wide, in a window 240 wide
    bool horizontal;
    bool vertical;
  };
  const std::vector<Case> cases = {
      {"all fit", 5, 6, false, false},
      {"rows fit exactly, columns do not: the horizontal bar brings the vertical one", 5, 7, true, true},
      {"columns fit exactly, rows do not: the vertical bar brings the horizontal one", 10, 6, true, true},
      {"rows fit beside a horizontal bar", 4, 7, true, false},
      {"columns fit beside a vertical bar", 10, 5, false, true},
  };
  // In a window of 240 by 100, seven columns need 280 pixels, so a horizontal bar takes 13 rows of
  // pixels and five rows (100) no longer fit in 87; six columns fill 240 exactly, and the vertical
  // bar brought by ten rows (200) leaves 227. Four rows (80) fit in 87 and five columns (200) fit
  // in 227.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridCore grid;
    grid.SetWindowSize(240, 100);
    BuildList(grid, c.rows, c.cols);
    EXPECT_EQ(grid.IsHorzBarShown(), c.horizontal);
    EXPECT_EQ(grid.IsVertBarShown(), c.vertical);
    const GridRect client = grid.GetClientRect();
    EXPECT_EQ(grid.ScrollBar(kHorzBar).page, c.horizontal ? client.Width() : 0);
    // The vertical page leaves out the 20-pixel header row, which does not scroll.
    EXPECT_EQ(grid.ScrollBar(kVertBar).page, c.vertical ? client.Height() - 20 : 0);
    // Recomputing with the bars already shown must settle on the same bars, not flip them off
    // because the client area is now smaller.
    grid.UpdateScrollBars();
    EXPECT_EQ(grid.IsHorzBarShown(), c.horizontal);
    EXPECT_EQ(grid.IsVertBarShown(), c.vertical);
    EXPECT_EQ(grid.ScrollBar(kHorzBar).page, c.horizontal ? client.Width() : 0);

    // Scrolled to the end of both ranges, the last cell must lie inside the client area, bars
    // excluded.
    grid.OnHScroll(veltrano::ui::SB_BOTTOM);
    grid.OnVScroll(veltrano::ui::SB_BOTTOM);
    GridRect last;
    ASSERT_TRUE(grid.GetCellBounds(c.rows - 1, c.cols - 1, &last));
    EXPECT_LE(last.right, client.right);
    EXPECT_LE(last.bottom, client.bottom);
  }
}

// Row 1 is hidden and row 2 is 30 high, so one line down skips row 1 and scrolls by row 2's 30
// pixels, leaving row 3 on top. Two lines up cannot go past position 0, and the top row is then
// reported as 1, the hidden one.
TEST(GridScroll, LineStepsSkipHiddenRowsAndStayOutOfTheHeader) {
  GridCore grid;
  grid.SetWindowSize(240, 100);
  BuildList(grid, 30, 2);
  grid.SetRowHeight(1, 0);
  grid.SetRowHeight(2, 30);
  grid.OnVScroll(veltrano::ui::SB_LINEDOWN);
  EXPECT_EQ(grid.GetScrollPosition(kVertBar), 30);
  EXPECT_EQ(grid.GetTopLeftNonFixedCell().row, 3);
  grid.OnVScroll(veltrano::ui::SB_LINEUP);
  grid.OnVScroll(veltrano::ui::SB_LINEUP);
  EXPECT_EQ(grid.GetScrollPosition(kVertBar), 0);
  EXPECT_EQ(grid.GetTopLeftNonFixedCell().row, 1);
  // A thumb inside a row shows the next whole row first.
  grid.OnThumbTrack(kVertBar, 35);
  EXPECT_EQ(grid.GetTopLeftNonFixedCell().row, 4);
}

// Row 150 must end up wholly below the 20-pixel header and above the client bottom.
TEST(GridScroll, EnsureVisibleBringsAFarRowIntoViewAndStopsWhenScrollingCannot) {
  GridCore grid;
  grid.SetWindowSize(240, 200);
  BuildList(grid, 200, 3);
  grid.EnsureVisible(150, 1);
  GridRect r;
  ASSERT_TRUE(grid.GetCellBounds(150, 1, &r));
  EXPECT_LT(r.bottom, grid.GetClientRect().bottom);
  EXPECT_GE(r.top, 20);
  // During an edit the grid ignores its scroll bars: nothing moves, and the
  // call still returns.
  const int before = grid.GetScrollPosition(kVertBar);
  grid.m_bEditInProgress = 1;
  grid.EnsureVisible(10, 1);
  grid.EnsureVisible(199, 1);
  EXPECT_EQ(grid.GetScrollPosition(kVertBar), before);
  // The last row of a grid whose last row is taller than the view.
  grid.m_bEditInProgress = 0;
  // Row 199 at 400 pixels is taller than the 180-pixel page, so it can never show whole; it must
  // still count as on screen.
  grid.SetRowHeight(199, 400);
  grid.EnsureVisible(199, 1);
  EXPECT_TRUE(grid.IsCellOnScreen(199, 1));
}

// Row 1 is hidden, so up from row 2 has nowhere to go below the header. Cell (3,1) is read-only
// and skipped by Tab, while the read-only check cell (3,2) is still a stop.
TEST(GridKeys, MovesAndStops) {
  struct Case {
    const char* name;
    CellId from;
    int vk;
    CellId to;
  };
  const std::vector<Case> cases = {
      {"up into hidden row 1 stays", {2, 1}, VK_UP, {2, 1}},
      {"down", {2, 1}, VK_DOWN, {3, 1}},
      {"tab skips read-only, stops on read-only check", {3, 0}, VK_TAB, {3, 2}},
      {"tab wraps to the next row", {3, 3}, VK_TAB, {4, 0}},
      {"tab in the last cell stays", {9, 3}, VK_TAB, {9, 3}},
      {"page down on the last page", {8, 0}, VK_NEXT, {9, 0}},
  };
  for (const Case& c : cases) {
    RecordingGrid grid;
    BuildList(grid, 10, 4);
    grid.SetRowHeight(1, 0);
    grid.SetCellState(3, 1, state::kReadOnly);
    grid.SetCellType<CGridCellCheck>(3, 2);
    grid.SetCellState(3, 2, state::kReadOnly);
    grid.SetFocusCell(c.from.row, c.from.col);
    grid.KeyDown(c.vk);
    EXPECT_EQ(grid.GetFocusCell(), c.to) << c.name;
  }
}

// Each case starts from a fresh ten-row grid with the focus on (2,1) and an empty record, so only
// the notes of the action count.
TEST(GridNotifications, SequencesOfTheEdgeCases) {
  using namespace veltrano::ui;
  struct Case {
    const char* name;
    std::function<void(RecordingGrid&)> act;
    std::vector<Note> expected;
  };
  auto tap = [](RecordingGrid& g, int row, int col) {
    const GridPoint p = CentreOf(g, row, col);
    g.StylusDown(MK_LBUTTON, p);
    g.StylusUp(MK_LBUTTON, p);
  };
  const std::vector<Case> cases = {
      {"tap on another cell",
       [&](RecordingGrid& g) { tap(g, 4, 2); },
       {{GRIDN_SELCHANGED, -1, -1},
        {GRIDN_SELCHANGED, 4, 2},
        {GRIDN_SELCHANGING, 4, 2},
        {GRIDN_SELCHANGED, 4, 2},
        {NM_CLICK, 4, 2},
        {kPostedCommand, -1, -1}}},
      {"tap on the editable focus cell",
       [&](RecordingGrid& g) { tap(g, 2, 1); },
       {{GRIDN_BEGINEDIT, 2, 1}, {kPostedCommand, -1, -1}}},
      {"tap on a header cell",
       [&](RecordingGrid& g) { tap(g, 0, 2); },
       {{GRIDN_SELCHANGED, -1, -1},
        {GRIDN_SELCHANGED, 1, 2},
        {GRIDN_SELCHANGING, 0, 2},
        {GRIDN_SELCHANGED, 1, 2},
        {NM_CLICK, 0, 2},
        {kPostedCommand, -1, -1}}},
      {"header tap-and-hold",
       [&](RecordingGrid& g) {
         // The grid's hold recognition reports a tap-and-hold during this stylus-down, so only the
         // down is sent and no up follows.
         g.holdOnNextDown = true;
         g.StylusDown(MK_LBUTTON, CentreOf(g, 0, 2));
       },
       {{GRIDN_SELCHANGED, 1, 2}, {GRIDN_ACTIVATE, 0, 2}}},
      {"up from the top row",
       [](RecordingGrid& g) {
         // Row 1 is the first row below the header, so up can only notify the screen and the focus
         // stays.
         g.SetFocusCell(1, 1);
         g.notes.clear();
         g.KeyDown(VK_UP);
       },
       {{GRIDN_UPFROMTOP, 1, 1}}},
      {"up one row further down",
       [](RecordingGrid& g) { g.KeyDown(VK_UP); },
       {{GRIDN_SELCHANGED, 1, 1}, {GRIDN_SELCHANGED, 1, 1}}},
      {"delete on an empty cell",
       [](RecordingGrid& g) { g.KeyDown(VK_DELETE); },
       {{GRIDN_BEGINEDIT, 2, 1}}},
      {"delete on a filled cell",
       [](RecordingGrid& g) {
         // An empty cell gives only the begin of the edit; a filled one is cleared and so also
         // ends it.
         g.SetCellText(2, 1, "17");
         g.KeyDown(VK_DELETE);
       },
       {{GRIDN_BEGINEDIT, 2, 1}, {GRIDN_ENDEDIT, 2, 1}}},
      {"enter and escape",
       [](RecordingGrid& g) {
         // 13 is Enter and 27 Escape; each is reported for the focus cell without opening an
         // editor.
         g.CharTyped(13);
         g.CharTyped(27);
       },
       {{GRIDN_ACTIVATE, 2, 1}, {GRIDN_ESCAPE, 2, 1}}},
      {"enter with ctrl",
       [](RecordingGrid& g) {
         // With Ctrl held, Enter sends nothing at all.
         g.SetModifiers(true, false);
         g.CharTyped(13);
       },
       {}},
      {"enter without a focus cell",
       [](RecordingGrid& g) {
         g.SetFocusCell(-1, -1);
         g.notes.clear();
         g.CharTyped(13);
       },
       {{GRIDN_ACTIVATE, -1, -1}}},
  };
  for (const Case& c : cases) {
    RecordingGrid grid;
    BuildList(grid, 10, 4);
    grid.SetFocusCell(2, 1);
    grid.notes.clear();
    c.act(grid);
    EXPECT_EQ(grid.notes, c.expected) << c.name;
  }
}

// F2 opens the editor on the focus cell. With the screen answering -1 to the end of that edit, the
// stylus-down is dropped and its stylus-up with it, so the focus, the text and the open edit all
// stay.
TEST(GridNotifications, RejectedEditDropsTheWholeTap) {
  // A screen that answers -1 to the end of the open edit keeps the editor;
  // the tap that tried to end it does nothing at all.
  EditingGrid grid("typed");
  BuildList(grid, 10, 4);
  grid.SetCellText(2, 1, "old");
  grid.SetFocusCell(2, 1);
  grid.KeyDown(veltrano::ui::VK_F2);
  ASSERT_TRUE(grid.m_bEditInProgress);
  grid.answers[GRIDN_ENDEDIT] = -1;
  grid.notes.clear();
  const GridPoint p = CentreOf(grid, 5, 2);
  grid.StylusDown(veltrano::ui::MK_LBUTTON, p);
  grid.StylusUp(veltrano::ui::MK_LBUTTON, p);
  EXPECT_EQ(grid.notes, (std::vector<Note>{{GRIDN_ENDEDIT, 2, 1}}));
  EXPECT_EQ(grid.GetFocusCell(), CellId(2, 1));
  EXPECT_EQ(grid.GetCellText(2, 1), "old");
  EXPECT_TRUE(grid.m_bEditInProgress);
  // Accepted: the text is stored, marked, and the edit is over.
  grid.answers.clear();
  // The flag is cleared by hand so that FinishOpenEdit is seen setting it back when the edit is
  // accepted.
  grid.m_bLastEditAccepted = 0;
  EXPECT_TRUE(grid.FinishOpenEdit());
  EXPECT_EQ(grid.GetCellText(2, 1), "typed");
  EXPECT_TRUE(grid.IsMarkedModified(2, 1));
  EXPECT_FALSE(grid.m_bEditInProgress);
  EXPECT_TRUE(grid.m_bLastEditAccepted);
}

// Moving the focus first tries to end the open edit; when the screen answers -1 the move is
// refused, and once the answer is cleared the same call stores the text and then reports the new
// focus.
TEST(GridNotifications, AScreenMovingTheFocusEndsTheOpenEdit) {
  EditingGrid grid("new");
  BuildList(grid, 10, 4);
  grid.SetFocusCell(2, 1);
  grid.KeyDown(veltrano::ui::VK_F2);
  grid.answers[GRIDN_ENDEDIT] = -1;
  grid.notes.clear();
  grid.SetFocusCell(5, 1);  // rejected: the focus stays with the editor
  EXPECT_EQ(grid.GetFocusCell(), CellId(2, 1));
  EXPECT_TRUE(grid.m_bEditInProgress);
  grid.answers.clear();
  grid.SetFocusCell(5, 1);
  EXPECT_EQ(grid.GetFocusCell(), CellId(5, 1));
  EXPECT_EQ(grid.GetCellText(2, 1), "new");
  EXPECT_FALSE(grid.m_bEditInProgress);
  EXPECT_EQ(grid.notes, (std::vector<Note>{{GRIDN_ENDEDIT, 2, 1},
                                           {GRIDN_ENDEDIT, 2, 1},
                                           {GRIDN_SELCHANGED, 5, 1}}));
}

// The read-only state is set to show that the digit keys still change the box.
TEST(GridCheckCells, DigitKeysSetTheBoxAndReportTheCellsOwnPlace) {
  RecordingGrid grid;
  BuildList(grid, 6, 3);
  grid.SetCellType<CGridCellCheck>(4, 2);
  grid.SetCellState(4, 2, state::kReadOnly);  // '0' and '1' still work
  auto* box = dynamic_cast<CGridCellCheck*>(grid.GetCell(4, 2));
  grid.SetFocusCell(4, 2);
  grid.m_bLastEditAccepted = 0;  // an earlier Escape
  bool acceptedAtEnd = false;
  // The sink keeps the notes and answers in the grid's own fields, and also captures the accepted
  // flag at the moment GRIDN_ENDEDIT goes out, so the check below sees that the flag is already
  // set before the screen hears of the end.
  grid.SetNotifySink([&](const GridNotify& n) {
    grid.notes.push_back({n.code, n.iRow, n.iColumn});
    if (n.code == GRIDN_ENDEDIT) acceptedAtEnd = grid.m_bLastEditAccepted;
    return grid.answers.count(n.code) ? grid.answers[n.code] : 0;
  });
  grid.notes.clear();
  grid.CharTyped('1');
  EXPECT_EQ(box->GetCheck(), 1);
  EXPECT_TRUE(acceptedAtEnd);
  EXPECT_EQ(grid.notes, (std::vector<Note>{{GRIDN_BEGINEDIT, 4, 2}, {GRIDN_ENDEDIT, 4, 2}}));
  // A veto leaves the box alone and sends no end.
  grid.answers[GRIDN_BEGINEDIT] = -1;
  grid.notes.clear();
  grid.CharTyped('0');
  EXPECT_EQ(box->GetCheck(), 1);
  EXPECT_EQ(grid.notes, (std::vector<Note>{{GRIDN_BEGINEDIT, 4, 2}}));
  // After a row above is deleted the cell reports its new row.
  grid.answers.clear();
  // Deleting row 1 moves the box from row 4 to row 3 and clears the focus, so the focus is set
  // again on its new place.
  grid.DeleteRow(1);
  grid.SetFocusCell(3, 2);
  grid.notes.clear();
  grid.CharTyped('0');
  EXPECT_EQ(grid.notes, (std::vector<Note>{{GRIDN_BEGINEDIT, 3, 2}, {GRIDN_ENDEDIT, 3, 2}}));
  // Without notify the screens' own SetCheck is silent.
  grid.notes.clear();
  // SetCheck with false does not notify, so the record stays empty.
  box->SetCheck(1, false);
  EXPECT_TRUE(grid.notes.empty());
}

TEST(GridStylus, DragBelowScrollsAndCaptureLossStopsIt) {
  class DragGrid : public RecordingGrid {
   public:
    GridPoint stylus;
    bool timerRunning = false;
   protected:
    // The stylus position and the timer are taken from the test object, so each tick can be driven
    // without a window.
    GridPoint StylusPosition() const override { return stylus; }
    void StartTimer(uint32_t, int32_t) override { timerRunning = true; }
    void StopTimer(uint32_t) override { timerRunning = false; }
  } grid;
  BuildList(grid, 40, 3);
  const GridPoint p = CentreOf(grid, 3, 1);
  // A stylus-down on a cell starts the automatic scrolling at once and takes the focus there.
  grid.StylusDown(veltrano::ui::MK_LBUTTON, p);
  EXPECT_TRUE(grid.timerRunning);
  EXPECT_EQ(grid.GetFocusCell(), CellId(3, 1));
  grid.stylus = {p.x, 500};  // below the grid
  // The stylus is held far below the grid, and each tick moves the focus one row down: from row 3,
  // twelve ticks reach row 15, which the scrolling keeps in view.
  for (int i = 0; i < 12; ++i) grid.TimerTick(kAutoScrollTimerId);
  EXPECT_EQ(grid.GetFocusCell(), CellId(15, 1));
  EXPECT_TRUE(grid.IsCellOnScreen(15, 1));
  // Losing the capture stops the timer the stylus-down started.
  grid.OnCaptureLost();
  EXPECT_FALSE(grid.timerRunning);
  EXPECT_FALSE(grid.IsAutoScrollRunning());
}

}  // namespace
}  // namespace veltrano::trugo::grid
