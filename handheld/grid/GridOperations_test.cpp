// The grid's operations that no screen uses yet, without a window: rows and
// columns added and removed at a place, virtual mode, number comparison,
// formatted texts, stretching, ranges, the selection and a settings change.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "handheld/grid/GridCore.h"
#include "handheld/grid/GridTestSupport.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo::grid {
namespace {

using testing::Note;
using testing::RecordingGrid;

// Column texts of a row joined with '|'.
std::string RowTexts(const GridCore& grid, int row) {
  // Example: row 2 of a two-column FillNamed grid gives "20|21".
  std::string out;
  for (int c = 0; c < grid.GetColumnCount(); ++c) {
    if (c) out += '|';
    out += grid.GetCellText(row, c);
  }
  return out;
}

// A grid whose every cell holds "rc" (row and column digits), one fixed row
// and one fixed column.
void FillNamed(GridCore& grid, int rows, int cols) {
  grid.SetRowCount(rows);
  grid.SetColumnCount(cols);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) grid.SetCellText(r, c, std::to_string(r) + std::to_string(c));
  }
}

// AddRowAt returns the new row's index or -1. An at of -1 appends. A fixed row, or an at at or
// above the row count, is refused. The heading goes into column 0 and the other columns stay
// empty.
TEST(GridAddRowAt, PlacesRefusalsHeadingAndHeight) {
  struct Case {
    int at;
    int result;
    std::vector<std::string> rows;  // column 0 and 1 of every row after the call
  };
  const std::vector<Case> cases = {
      {-1, 4, {"00|01", "10|11", "20|21", "30|31", "H|"}},
      {2, 2, {"00|01", "10|11", "H|", "20|21", "30|31"}},
      {1, 1, {"00|01", "H|", "10|11", "20|21", "30|31"}},  // before the first scrollable row
      {0, -1, {"00|01", "10|11", "20|21", "30|31"}},       // a fixed row
      {4, -1, {"00|01", "10|11", "20|21", "30|31"}},       // not below the row count
      {9, -1, {"00|01", "10|11", "20|21", "30|31"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    RecordingGrid grid;
    FillNamed(grid, 4, 2);
    // This default height is what an empty heading falls back to, as the end of the test checks.
    grid.GetDefaultCell(true, false)->SetDefaultHeight(25);
    // The focus is set so a refusal can be shown to keep it and a success to clear it.
    grid.SetFocusCell(2, 1);
    EXPECT_EQ(grid.AddRowAt("H", c.at), c.result);
    std::vector<std::string> rows;
    for (int r = 0; r < grid.GetRowCount(); ++r) rows.push_back(RowTexts(grid, r));
    EXPECT_EQ(rows, c.rows);
    if (c.result < 0) {
      EXPECT_EQ(grid.GetFocusCell(), CellId(2, 1));  // a refusal changes nothing
      continue;
    }
    EXPECT_EQ(grid.GetFocusCell(), CellId());
    // The heading cell's state, under the mask, matches what the test expects of a fixed-column
    // cell.
    EXPECT_EQ(grid.GetCellState(c.result, 0) & 0x70u, 0x50u);  // in the fixed column
    // The row takes the measured height of its heading, not the default of 25.
    EXPECT_EQ(grid.GetRowHeight(c.result), grid.MeasureCellText(c.result, 0, "H").height());
    EXPECT_TRUE(grid.IsMarkedModified(-1, -1));
  }
  // An empty heading takes the header rows' default height; a grid without
  // columns gets one.
  GridCore empty;
  empty.GetDefaultCell(true, false)->SetDefaultHeight(25);
  // On an empty grid the row goes in at 0, and a column is created to hold it.
  EXPECT_EQ(empty.AddRowAt("", -1), 0);
  EXPECT_EQ(empty.GetColumnCount(), 1);
  EXPECT_EQ(empty.GetRowHeight(0), 25);
}

// Unlike AddRowAt, an at equal to the column count appends here. Example: with 3 columns, at 3
// gives index 3.
TEST(GridAddColumnAt, PlacesRefusalsFormatAndWidth) {
  struct Case {
    int at;
    int result;
    std::string row0;
    std::string row2;
  };
  const std::vector<Case> cases = {
      {-1, 3, "00|01|02|H", "20|21|22|"},
      {3, 3, "00|01|02|H", "20|21|22|"},  // equal to the count appends
      {1, 1, "00|H|01|02", "20||21|22"},
      {0, -1, "00|01|02", "20|21|22"},    // a fixed column
      {4, -1, "00|01|02", "20|21|22"},    // above the count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    RecordingGrid grid;
    FillNamed(grid, 3, 3);
    EXPECT_EQ(grid.AddColumnAt("H", fmt::kLeft | fmt::kSingleLine, c.at), c.result);
    EXPECT_EQ(RowTexts(grid, 0), c.row0);
    EXPECT_EQ(RowTexts(grid, 2), c.row2);
    if (c.result < 0) continue;
    // Every cell of the new column reports only fmt::kSingleLine as its format.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(grid.GetCellFormat(r, c.result), fmt::kSingleLine);
    EXPECT_EQ(grid.GetCellState(2, c.result) & 0x70u, 0u);
    EXPECT_EQ(grid.GetColumnWidth(c.result), grid.MeasureCellText(0, c.result, "H").width());
  }
  GridCore empty;
  // An empty grid gets one row, whose cell holds the heading.
  EXPECT_EQ(empty.AddColumnAt("H"), 0);
  EXPECT_EQ(empty.GetRowCount(), 1);
  EXPECT_EQ(empty.GetCellText(0, 0), "H");
}

// Removing the focused, selected and sorted column clears the focus, the selection and the sort
// column.
TEST(GridRemoveColumn, FocusSelectionAndFixedCount) {
  RecordingGrid grid;
  FillNamed(grid, 4, 4);
  grid.EnableSelection(true);
  grid.SetFocusCell(2, 2);
  grid.SelectColumnRange(2, 2);
  // Selecting a column covers only the scrollable rows 1 to 3.
  ASSERT_EQ(grid.GetSelectionBounds(), CellRange(1, 2, 3, 2));
  // The focus and selection are set again after the sort so the removal meets all three.
  grid.SortRowsByColumn(2, true);
  grid.SetFocusCell(2, 2);
  grid.SelectColumnRange(2, 2);

  EXPECT_TRUE(grid.RemoveColumn(2));
  EXPECT_EQ(grid.GetColumnCount(), 3);
  // Column 2 is gone from row 2, leaving "20|21|23".
  EXPECT_EQ(RowTexts(grid, 2), "20|21|23");
  EXPECT_EQ(grid.GetFocusCell(), CellId());
  EXPECT_EQ(grid.GetSelectionBounds(), CellRange());
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(grid.GetCellState(r, c) & state::kSelected);
  }
  EXPECT_EQ(grid.GetSortedColumn(), -1);
  // A fixed column lowers the fixed count; bad columns are refused.
  EXPECT_TRUE(grid.RemoveColumn(0));
  EXPECT_EQ(grid.GetFixedColumnCount(), 0);
  EXPECT_EQ(RowTexts(grid, 1), "11|13");
  // With two columns left, index 2 equals the count and is refused.
  EXPECT_FALSE(grid.RemoveColumn(2));
  EXPECT_FALSE(grid.RemoveColumn(-1));
}

// A screen of a virtual grid: answers GRIDN_GETDISPINFO with "r,c" and
// records every record it is sent.
struct VirtualScreen {
  // Each GRIDN_GETDISPINFO is recorded as code, row and column. Any other record is read as a
  // cache hint and recorded with its first and last row.
  std::vector<Note> records;
  // This holds the idFrom of every record, to check the grid's control id.
  std::vector<uintptr_t> ids;
  void Attach(GridCore& grid) {
    grid.SetRecordSink([this](veltrano::ui::NotifyHeader& h) {
      ids.push_back(h.idFrom);
      if (h.code == GRIDN_GETDISPINFO) {
        auto& item = static_cast<GridDispInfo&>(h).item;
        records.push_back({h.code, item.row, item.col});
        item.text = std::to_string(item.row) + "," + std::to_string(item.col);
        item.backColour = 0x00FF00;
      } else {
        const CellRange& r = static_cast<GridCacheHint&>(h).range;
        records.push_back({h.code, r.minRow, r.maxRow});
      }
      return 0;
    });
  }
};

TEST(GridVirtualMode, CellsComeFromTheScreenAndSettersRefuse) {
  RecordingGrid grid;
  grid.SetControlId(1002);
  FillNamed(grid, 3, 3);
  grid.SwitchVirtualMode(true);
  // Switching to virtual mode also turns off editing and header-tap sorting.
  EXPECT_EQ(grid.GetRowCount(), 0);  // switching clears the grid
  EXPECT_FALSE(grid.IsEditable());
  EXPECT_FALSE(grid.GetSortOnHeaderClick());
  VirtualScreen screen;
  screen.Attach(grid);
  grid.SetRowCount(50);
  grid.SetColumnCount(4);
  grid.SetFixedRowCount(1);
  grid.SetFocusCell(3, 2);
  // The records are cleared so only the requests made by the getters below are counted.
  screen.records.clear();

  EXPECT_EQ(grid.GetCellText(3, 2), "3,2");
  EXPECT_EQ(grid.GetCellBackColour(0, 1), 0x00FF00u);
  EXPECT_EQ(grid.GetCellState(3, 2), state::kFocused);
  EXPECT_EQ(grid.GetCellState(0, 1), state::kFixed | state::kFixedRow);
  // Each of the four getters asked once, with no caching between calls. The state comes from the
  // grid: the focus bit for (3,2) and the fixed-row bits for row 0.
  EXPECT_EQ(screen.records, (std::vector<Note>{{GRIDN_GETDISPINFO, 3, 2},
                                               {GRIDN_GETDISPINFO, 0, 1},
                                               {GRIDN_GETDISPINFO, 3, 2},
                                               {GRIDN_GETDISPINFO, 0, 1}}));
  for (uintptr_t id : screen.ids) EXPECT_EQ(id, 1002u);
  // The count stays at four, showing that a cell outside the grid sends no request.
  EXPECT_EQ(grid.GetCellText(50, 0), "");  // outside the grid nobody is asked
  EXPECT_EQ(screen.records.size(), 4u);

  GridItem item;
  item.row = 3;
  item.col = 2;
  item.mask = mask::kText;
  // Each setter runs while the list is built, and every one must refuse in virtual mode.
  const std::vector<std::pair<const char*, bool>> setters = {
      {"SetCellFromItem", grid.SetCellFromItem(&item)},
      {"SetCellText", grid.SetCellText(3, 2, "x")},
      {"SetCellData", grid.SetCellData(3, 2, 1)},
      {"SetCellState", grid.SetCellState(3, 2, 0)},
      {"SetCellFormat", grid.SetCellFormat(3, 2, 0)},
      {"SetCellBackColour", grid.SetCellBackColour(3, 2, 0)},
      {"SetCellType", grid.SetCellType(3, 2, CGridCell::kClass)},
      {"FormatCellText", grid.FormatCellText(3, 2, "%d", 1)},
      {"SortRowsByColumn", grid.SortRowsByColumn(1, true)},
  };
  for (const auto& [name, result] : setters) EXPECT_FALSE(result) << name;
  // Rows are sizes only.
  EXPECT_TRUE(grid.DeleteRow(5));
  EXPECT_EQ(grid.GetRowCount(), 49);
}

bool FillFromCallback(GridDispInfo* info, int32_t param) {
  // Example: with param 77 the text becomes "cb77".
  info->item.text = "cb" + std::to_string(param);
  return true;
}

// With a callback set, cells are filled without any record reaching the screen or the grid's own
// notes.
TEST(GridVirtualMode, ACallbackGridSendsNoNotification) {
  RecordingGrid grid;
  grid.SwitchVirtualMode(true);
  VirtualScreen screen;
  screen.Attach(grid);
  grid.SetCallbackFunc(FillFromCallback, 77);
  grid.SetRowCount(5);
  grid.SetColumnCount(2);
  EXPECT_EQ(grid.GetCellText(1, 1), "cb77");
  EXPECT_TRUE(screen.records.empty());
  EXPECT_TRUE(grid.notes.empty());
}

TEST(GridCompareCellNumbers, WholeNumbersAndMissingCells) {
  struct Case {
    const char* a;
    const char* b;
    int result;
  };
  // Leading blanks, a plus sign and leading zeros are accepted, and trailing non-digits are
  // ignored. Empty or non-number text compares as 0, so "abc" is above "-1". Numbers too long for
  // an integer still land on the side of their sign.
  const std::vector<Case> cases = {
      {"9", "12", -1},   {"12", "9", 1},          {"-5", "3", -1},
      {" 7", "7", 0},    {"12abc", "12", 0},      {"", "0", 0},
      {"abc", "-1", 1},  {"+4", "4", 0},          {"007", "7", 0},
      {"99999999999999999999", "1", 1},           {"-99999999999999999999", "-1", -1},
  };
  CGridCell a;
  CGridCell b;
  for (const Case& c : cases) {
    a.SetTextValue(c.a);
    b.SetTextValue(c.b);
    EXPECT_EQ(CompareCellNumbers(&a, &b), c.result) << c.a << " vs " << c.b;
  }
  // A missing cell on either side compares equal.
  EXPECT_EQ(CompareCellNumbers(nullptr, &b), 0);
  EXPECT_EQ(CompareCellNumbers(&a, nullptr), 0);
  // As a sort routine.
  GridCore grid;
  grid.SetRowCount(5);
  grid.SetColumnCount(1);
  grid.SetFixedRowCount(1);
  // Row 0 is fixed and stays out of the sort, so only rows 1 to 4 are checked. They order
  // numerically, with "100" after "20".
  const std::vector<std::string> texts = {"", "100", "-3", "20", "9"};
  for (int r = 0; r < 5; ++r) grid.SetCellText(r, 0, texts[static_cast<size_t>(r)]);
  grid.SetSortCompare([](const CGridCellBase* x, const CGridCellBase* y, int32_t data) {
    return CompareCellNumbers(x, y, data);
  });
  grid.SortRowsByColumn(0, true);
  std::vector<std::string> sorted;
  for (int r = 1; r < 5; ++r) sorted.push_back(grid.GetCellText(r, 0));
  EXPECT_EQ(sorted, (std::vector<std::string>{"-3", "9", "20", "100"}));
}

bool TestStrings(uint32_t id, std::string* text) {
  // The string table knows only id 7.
  if (id != 7) return false;
  *text = "Sow %s: %d piglets";
  return true;
}

TEST(GridFormatCellText, TypedArgumentsAndRefusals) {
  GridCore grid;
  grid.SetRowCount(2);
  grid.SetColumnCount(2);
  const std::string name = "1234";
  struct Case {
    const char* what;
    std::function<bool()> format;
    std::string text;  // empty: refused, the text stays
  };
  // Each argument must fit its conversion. Example: 255 for %x gives "ff", and -1 for %u gives
  // "4294967295". Any mismatch, a missing or extra argument, a star width, %n, null text, a huge
  // width or a dangling % refuses the call and keeps the old text.
  const std::vector<Case> cases = {
      {"ints", [&] { return grid.FormatCellText(1, 1, "%d-%05d|%x|%u", 42, -7, 255, -1); },
       "42--0007|ff|4294967295"},
      {"wide ints",
       [&] { return grid.FormatCellText(1, 1, "%ld %lld %I64d", 1L, int64_t{-2}, uint64_t{3}); },
       "1 -2 3"},
      {"texts",
       [&] { return grid.FormatCellText(1, 1, "%s/%-4s|%.2s", name, "ab", std::string_view("xyz")); },
       "1234/ab  |xy"},
      {"char and float", [&] { return grid.FormatCellText(1, 1, "%c%.1f%%", 'A', 2.5); }, "A2.5%"},
      {"a number for %s", [&] { return grid.FormatCellText(1, 1, "%s", 5); }, ""},
      {"a text for %d", [&] { return grid.FormatCellText(1, 1, "%d", "5"); }, ""},
      {"a float for %d", [&] { return grid.FormatCellText(1, 1, "%d", 1.5); }, ""},
      {"missing argument", [&] { return grid.FormatCellText(1, 1, "%d %d", 1); }, ""},
      {"extra argument", [&] { return grid.FormatCellText(1, 1, "%d", 1, 2); }, ""},
      {"star width", [&] { return grid.FormatCellText(1, 1, "%*d", 3, 4); }, ""},
      {"%n", [&] { return grid.FormatCellText(1, 1, "%n", 0); }, ""},
      {"null text",
       [&] { return grid.FormatCellText(1, 1, "%s", static_cast<const char*>(nullptr)); }, ""},
      {"huge width", [&] { return grid.FormatCellText(1, 1, "%99999d", 1); }, ""},
      {"dangling %", [&] { return grid.FormatCellText(1, 1, "50%", 1); }, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from the same text, so a refusal shows as "before" staying.
    grid.SetCellText(1, 1, "before");
    EXPECT_EQ(c.format(), !c.text.empty()) << c.what;
    EXPECT_EQ(grid.GetCellText(1, 1), c.text.empty() ? "before" : c.text) << c.what;
  }
  // A cell outside the grid is refused.
  EXPECT_FALSE(grid.FormatCellText(5, 1, "%d", 1));

  SetGridStringTable(TestStrings);
  // The format comes from the string table by id. An unknown id, arguments whose types do not fit
  // the format, or no table at all are refused and leave the text.
  EXPECT_TRUE(grid.FormatCellTextRes(0, 0, 7, name, 11));
  EXPECT_EQ(grid.GetCellText(0, 0), "Sow 1234: 11 piglets");
  EXPECT_FALSE(grid.FormatCellTextRes(0, 0, 8, name, 11));
  EXPECT_FALSE(grid.FormatCellTextRes(0, 0, 7, 11, name));
  SetGridStringTable(nullptr);
  EXPECT_FALSE(grid.FormatCellTextRes(0, 0, 7, name, 11));
  EXPECT_EQ(grid.GetCellText(0, 0), "Sow 1234: 11 piglets");
}

// Sums row heights or column widths from index `first` to the end.
int SumOf(const GridCore& grid, bool rows, int first) {
  int sum = 0;
  const int count = rows ? grid.GetRowCount() : grid.GetColumnCount();
  for (int i = first; i < count; ++i) sum += rows ? grid.GetRowHeight(i) : grid.GetColumnWidth(i);
  return sum;
}

TEST(GridStretch, WiderAndNarrowerThanTheClientArea) {
  struct Case {
    const char* what;
    std::vector<int> widths;  // column 0 is fixed
    bool includeFixed;
  };
  // In every case the columns must add up to the 240 px client width with no horizontal bar, even
  // when they start at 713 px. Shown columns keep at least 1 px, a zero-width column stays hidden,
  // and the fixed column keeps its width unless includeFixed is set.
  const std::vector<Case> cases = {
      {"narrower", {30, 40, 40, 40}, false},
      {"narrower, fixed too", {30, 40, 40, 40}, true},
      {"wider", {30, 400, 10, 3}, false},
      {"much wider, fixed too", {300, 400, 10, 3}, true},
      {"odd pixels", {30, 41, 0, 40}, false},  // a hidden column stays hidden
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingGrid grid(240, 200);
    grid.SetRowCount(3);
    grid.SetColumnCount(static_cast<int>(c.widths.size()));
    grid.SetFixedColumnCount(1);
    for (size_t i = 0; i < c.widths.size(); ++i) grid.SetColumnWidth(static_cast<int>(i), c.widths[i]);
    grid.StretchColumnsToWidth(c.includeFixed);
    const int client = grid.GetClientRect().Width();
    EXPECT_EQ(client, 240);
    EXPECT_EQ(SumOf(grid, false, 0), client);
    for (size_t i = 0; i < c.widths.size(); ++i) {
      const int w = grid.GetColumnWidth(static_cast<int>(i));
      if (c.widths[i] == 0) {
        EXPECT_EQ(w, 0);
      } else {
        EXPECT_GE(w, 1);
      }
      if (i == 0 && !c.includeFixed) {
        EXPECT_EQ(w, c.widths[0]);
      }
    }
    EXPECT_FALSE(grid.IsHorzBarShown());
  }
  // Rows the same way; the last shown column takes what is free.
  RecordingGrid grid(240, 200);
  grid.SetRowCount(20);
  grid.SetColumnCount(3);
  grid.SetFixedRowCount(1);
  for (int r = 0; r < 20; ++r) grid.SetRowHeight(r, 20);
  // The rows fill the client height, while fixed row 0 keeps its 20 px.
  grid.StretchRowsToHeight(false);
  EXPECT_EQ(SumOf(grid, true, 0), grid.GetClientRect().Height());
  EXPECT_EQ(grid.GetRowHeight(0), 20);
  for (int c = 0; c < 3; ++c) grid.SetColumnWidth(c, 50);
  grid.SetColumnWidth(2, 0);
  // The last shown column, column 1, takes the free width, and hidden column 2 stays at 0.
  // Example: column 1 becomes 50 + client width - 100.
  grid.StretchLastColumn();
  EXPECT_EQ(grid.GetColumnWidth(1), 50 + grid.GetClientRect().Width() - 100);
  EXPECT_EQ(grid.GetColumnWidth(2), 0);
  // Both ways at once, on a grid the window covers with default cells.
  RecordingGrid filled(240, 200);
  filled.FillGridWithDefaultCells();
  // The counts are the client size over the default cell size plus one: 240/40+1 = 7 columns and
  // 200/16+1 = 13 rows. The cells are then stretched to fill the window exactly, so no vertical
  // bar appears.
  EXPECT_EQ(filled.GetColumnCount(), 240 / 40 + 1);
  EXPECT_EQ(filled.GetRowCount(), 200 / 16 + 1);
  EXPECT_EQ(filled.GetFixedRowCount(), 1);
  EXPECT_EQ(SumOf(filled, false, 0), filled.GetClientRect().Width());
  EXPECT_EQ(SumOf(filled, true, 0), filled.GetClientRect().Height());
  EXPECT_FALSE(filled.IsVertBarShown());
}

// Counts the areas a grid invalidates.
class InvalidationGrid : public RecordingGrid {
 public:
  std::vector<GridRect> areas;
  // A null rectangle, meaning the whole window, is recorded as all -1.
  void InvalidateArea(const GridRect* rect) override {
    areas.push_back(rect ? *rect : GridRect{-1, -1, -1, -1});
  }
};

TEST(GridRanges, VisibleWholeAndBounds) {
  InvalidationGrid grid;  // 240 x 200
  // A zero margin keeps the sizes exact for the ranges below.
  grid.SetDefaultCellMargin(0);
  grid.SetRowCount(30);
  grid.SetColumnCount(8);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  for (int r = 0; r < 30; ++r) grid.SetRowHeight(r, 30);
  for (int c = 0; c < 8; ++c) grid.SetColumnWidth(c, 50);
  // Client 227 x 187 beside both bars: row 6 (180..209) and column 4
  // (200..249) are cut off.
  ASSERT_EQ(grid.GetClientRect(), (GridRect{0, 0, 227, 187}));
  EXPECT_EQ(grid.GetVisibleCellRange(), CellRange(1, 1, 6, 4));
  EXPECT_EQ(grid.GetWhollyVisibleCellRange(), CellRange(1, 1, 5, 3));
  EXPECT_EQ(grid.GetWholeGridRange(), CellRange(0, 0, 29, 7));

  // A range is in the grid only when its bounds lie within the counts and its minimum is not above
  // its maximum. Reversed, negative and default ranges are refused.
  const std::vector<std::pair<CellRange, bool>> inGrid = {
      {CellRange(0, 0, 29, 7), true},   {CellRange(2, 3, 2, 3), true},
      {CellRange(0, 0, 30, 7), false},  {CellRange(0, 0, 29, 8), false},
      {CellRange(3, 0, 2, 7), false},   {CellRange(-1, 0, 2, 7), false},
      {CellRange(), false},
  };
  for (const auto& [range, expected] : inGrid) {
    EXPECT_EQ(grid.IsRangeInGrid(range), expected) << range.minRow << "," << range.maxRow;
  }

  GridRect rect;
  ASSERT_TRUE(grid.GetRangeBounds(CellRange(1, 1, 2, 3), &rect));
  // The edges are inclusive: columns 1 to 3 start at 50 and end at 50+150-1 = 199, and rows 1 to 2
  // span 30 to 89.
  EXPECT_EQ(rect, (GridRect{50, 30, 199, 89}));
  // A range reaching past the last row has no bounds.
  EXPECT_FALSE(grid.GetRangeBounds(CellRange(1, 1, 40, 3), &rect));

  // Only the part in view is invalidated: fixed row 0 and the shown rows.
  grid.areas.clear();
  EXPECT_TRUE(grid.InvalidateCells(CellRange(0, 2, 29, 2)));
  // Only the cells in view are invalidated, one area each: rows 0 to 6.
  EXPECT_EQ(grid.areas.size(), 7u);  // rows 0 to 6 of column 2
  grid.SetRedraw(false);
  // With redraw off nothing is invalidated and the call returns false.
  EXPECT_FALSE(grid.InvalidateCells(CellRange(0, 2, 29, 2)));
}

TEST(GridSelection, OnlyWhileAllowedAndClearingARange) {
  RecordingGrid grid;
  FillNamed(grid, 6, 4);
  grid.SetRowHeight(3, 0);  // hidden: clearing passes it by
  // Until selection is enabled, selecting leaves no bounds and no selected cell.
  grid.SelectEverything();
  grid.SelectRowRange(1, 2);
  EXPECT_EQ(grid.GetSelectionBounds(), CellRange());
  EXPECT_FALSE(grid.GetCellState(1, 1) & state::kSelected);

  grid.EnableSelection(true);
  struct Case {
    const char* what;
    std::function<void()> select;
    CellRange bounds;
  };
  // Ranges are put in order, so rows 4 to 2 give rows 2 to 4. Everything covers only the
  // scrollable cells, and header cell (0,0) is never selected.
  const std::vector<Case> cases = {
      {"rows", [&] { grid.SelectRowRange(4, 2); }, CellRange(2, 1, 4, 3)},
      {"columns", [&] { grid.SelectColumnRange(2, 3); }, CellRange(1, 2, 5, 3)},
      {"cells, corners reversed", [&] { grid.SelectCellRange(CellRange(4, 3, 2, 1)); }, CellRange(2, 1, 4, 3)},
      {"everything", [&] { grid.SelectEverything(); }, CellRange(1, 1, 5, 3)},
  };
  for (const Case& c : cases) {
    c.select();
    EXPECT_EQ(grid.GetSelectionBounds(), c.bounds) << c.what;
    EXPECT_TRUE(grid.GetCellState(c.bounds.maxRow, c.bounds.maxCol) & state::kSelected) << c.what;
    EXPECT_FALSE(grid.GetCellState(0, 0) & state::kSelected) << c.what;
  }
  grid.EnableSelection(false);
  // Disabling selection also clears it.
  EXPECT_EQ(grid.GetSelectionBounds(), CellRange());

  grid.notes.clear();
  grid.answers[GRIDN_BEGINEDIT] = 0;
  // Each cell of column 2 in rows 2 to 4 is cleared, except hidden row 3. Each cleared cell is
  // asked for with GRIDN_BEGINEDIT, where an answer of 0 allows it, and is followed by
  // GRIDN_ENDEDIT.
  grid.ClearCellsInRange(CellRange(2, 2, 4, 2));
  EXPECT_EQ(grid.GetCellText(2, 2), "");
  EXPECT_EQ(grid.GetCellText(3, 2), "32");
  EXPECT_EQ(grid.GetCellText(4, 2), "");
  EXPECT_EQ(grid.notes, (std::vector<Note>{{GRIDN_BEGINEDIT, 2, 2},
                                           {GRIDN_ENDEDIT, 2, 2},
                                           {GRIDN_BEGINEDIT, 4, 2},
                                           {GRIDN_ENDEDIT, 4, 2}}));
}

TEST(GridSettingChange, ColoursThatFollowedTheSystemFollowOn) {
  InvalidationGrid grid;
  grid.GetDefaultCell(true, false)->SetForeColour(0x0000FF);  // the screen's own choice
  syscolour::SystemColours now;
  now.windowText = 0x111111;
  now.window = 0xEEEEEE;
  now.buttonFace = 0xAAAAAA;
  now.buttonShadow = 0x444444;
  grid.areas.clear();
  // Default colours that still equal the old system colours take the new ones, while the screen's
  // own foreground colour stays. The grid background follows the button shadow, and the grid is
  // repainted.
  grid.OnSettingChange(now);
  EXPECT_EQ(grid.GetDefaultCell(false, false)->GetForeColour(), 0x111111u);
  EXPECT_EQ(grid.GetDefaultCell(false, false)->GetBackColour(), 0xEEEEEEu);
  EXPECT_EQ(grid.GetDefaultCell(true, false)->GetForeColour(), 0x0000FFu);
  EXPECT_EQ(grid.GetDefaultCell(false, true)->GetForeColour(), 0x111111u);
  EXPECT_EQ(grid.m_crGridBack, 0x444444u);
  EXPECT_FALSE(grid.areas.empty());
  // The next change compares with these colours.
  grid.GetDefaultCell(false, false)->SetBackColour(0x00FFFF);
  now.window = 0x999999;
  grid.OnSettingChange(now);
  EXPECT_EQ(grid.GetDefaultCell(false, false)->GetBackColour(), 0x00FFFFu);
}

TEST(GridScroll, EnsureVisibleEndsWhereLineByLineStepsEnd) {
  // Rows of several heights, some hidden: the one-pass scrolling must reach
  // exactly the position that single line steps reach.
  auto build = [](GridCore& grid) {
    grid.SetWindowSize(240, 200);
    grid.SetRowCount(300);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    // Every 17th row is hidden, and the others are 10, 15, 20 or 25 px by row mod 4. Example: row
    // 5 is 15 px, and row 17 is hidden.
    for (int r = 0; r < 300; ++r) grid.SetRowHeight(r, r % 17 == 0 ? 0 : 10 + r % 4 * 5);
  };
  for (int target : {150, 299, 40}) {
    SCOPED_TRACE(target);
    GridCore fast;
    GridCore slow;
    build(fast);
    build(slow);
    fast.SetScrollPosition(kVertBar, 700);
    slow.SetScrollPosition(kVertBar, 700);
    fast.EnsureVisible(target, 1);
    const CellRange range = slow.GetVisibleCellRange(nullptr, true);
    // The slow grid scrolls one line per shown row between its view and the target, down for rows
    // below and up for rows above.
    for (int r = range.maxRow + 1; r <= target; ++r) {
      if (slow.GetRowHeight(r) > 0) slow.OnVScroll(veltrano::ui::SB_LINEDOWN);
    }
    for (int r = range.minRow - 1; r >= target; --r) {
      if (slow.GetRowHeight(r) > 0) slow.OnVScroll(veltrano::ui::SB_LINEUP);
    }
    GridRect rect;
    // It then steps down until the target's bottom fits the client area, the target reaches the
    // header rows, or scrolling stops moving.
    while (slow.GetCellBounds(target, 1, &rect) && rect.bottom > slow.GetClientRect().bottom &&
           rect.top > slow.GetFixedRowsHeight()) {
      const int before = slow.GetScrollPosition(kVertBar);
      slow.OnVScroll(veltrano::ui::SB_LINEDOWN);
      if (slow.GetScrollPosition(kVertBar) == before) break;
    }
    EXPECT_EQ(fast.GetScrollPosition(kVertBar), slow.GetScrollPosition(kVertBar));
    EXPECT_TRUE(fast.IsCellOnScreen(target, 1));
  }
}

}  // namespace
}  // namespace veltrano::trugo::grid
