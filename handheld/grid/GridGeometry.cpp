// Sizes, positions and hit tests of a grid.
#include <algorithm>

#include "handheld/grid/GridCore.h"

namespace veltrano::trugo::grid {

// An index out of range gives -1, not 0. Elsewhere a size of 0 is treated as a hidden row or
// column.
int32_t GridCore::GetRowHeight(int32_t row) const {
  if (row < 0 || row >= m_nRowCount) return -1;
  return m_arRowHeights[static_cast<size_t>(row)];
}

int32_t GridCore::GetColumnWidth(int32_t col) const {
  if (col < 0 || col >= m_nColumnCount) return -1;
  return m_arColumnWidths[static_cast<size_t>(col)];
}

// Zero is accepted and negative sizes are refused. The scroll bars are updated because the total
// height changes.
bool GridCore::SetRowHeight(int32_t row, int32_t height) {
  if (row < 0 || row >= m_nRowCount || height < 0) return false;
  m_arRowHeights[static_cast<size_t>(row)] = height;
  UpdateScrollBars();
  return true;
}

bool GridCore::SetColumnWidth(int32_t col, int32_t width) {
  if (col < 0 || col >= m_nColumnCount || width < 0) return false;
  m_arColumnWidths[static_cast<size_t>(col)] = width;
  UpdateScrollBars();
  return true;
}

int32_t GridCore::GetFixedRowsHeight() const {
  int32_t sum = 0;
  for (int32_t i = 0; i < m_nFixedRowCount; ++i) sum += GetRowHeight(i);
  return sum;
}

int32_t GridCore::GetFixedColumnsWidth() const {
  int32_t sum = 0;
  for (int32_t i = 0; i < m_nFixedColumnCount; ++i) sum += GetColumnWidth(i);
  return sum;
}

// The total covers fixed and scrollable rows, and hidden ones add nothing.
int32_t GridCore::GetTotalHeight() const {
  int32_t sum = 0;
  for (int32_t h : m_arRowHeights) sum += h;
  return sum;
}

int32_t GridCore::GetTotalWidth() const {
  int32_t sum = 0;
  for (int32_t w : m_arColumnWidths) sum += w;
  return sum;
}

// Fixed cells are placed from the window origin. Scrollable cells are placed after the fixed band,
// counting from the first scrollable cell in view. For example, with a fixed width of 50, top-left
// column 3, and columns 3 and 4 of 30 and 40, column 5 starts at x 120. Cells scrolled off before
// the top-left give false; cells past the right edge still get a position.
bool GridCore::GetCellTopLeft(int32_t row, int32_t col, GridPoint* p) {
  if (!IsCellInGrid(row, col)) return false;
  const CellId topLeft = GetTopLeftNonFixedCell();
  if (row >= m_nFixedRowCount && row < topLeft.row) return false;
  if (col >= m_nFixedColumnCount && col < topLeft.col) return false;
  int32_t x = 0;
  if (col < m_nFixedColumnCount) {
    for (int32_t i = 0; i < col; ++i) x += GetColumnWidth(i);
  } else {
    x = GetFixedColumnsWidth();
    for (int32_t i = topLeft.col; i < col; ++i) x += GetColumnWidth(i);
  }
  int32_t y = 0;
  if (row < m_nFixedRowCount) {
    for (int32_t i = 0; i < row; ++i) y += GetRowHeight(i);
  } else {
    y = GetFixedRowsHeight();
    for (int32_t i = topLeft.row; i < row; ++i) y += GetRowHeight(i);
  }
  *p = {x, y};
  return true;
}

bool GridCore::GetCellBounds(int32_t row, int32_t col, GridRect* rect) {
  GridPoint p;
  if (!GetCellTopLeft(row, col, &p)) return false;
  *rect = {p.x, p.y, p.x + GetColumnWidth(col) - 1, p.y + GetRowHeight(row) - 1};
  return true;
}

bool GridCore::GetCellTextBounds(int32_t row, int32_t col, GridRect* rect) {
  if (!GetCellBounds(row, col, rect)) return false;
  const CGridCellBase* cell = GetCell(row, col);
  return cell && cell->GetTextArea(rect);
}

// A coordinate inside the fixed band is searched among the fixed indexes from 0. Otherwise the
// search starts at firstScrollable and at offset fixedSize. For example, with fixed height 20,
// rows of 16 and firstScrollable 4, y 50 passes row 4 (end 36) and stops at row 5 (end 52). A
// coordinate past every size ends with i equal to count, which gives -1.
int32_t GridCore::IndexAt(bool vertical, int32_t coord, bool allowFixed,
                         int32_t firstScrollable) const {
  const int32_t fixedCount = vertical ? m_nFixedRowCount : m_nFixedColumnCount;
  const int32_t count = vertical ? m_nRowCount : m_nColumnCount;
  const int32_t fixedSize = vertical ? GetFixedRowsHeight() : GetFixedColumnsWidth();
  auto size = [&](int32_t i) { return vertical ? GetRowHeight(i) : GetColumnWidth(i); };
  if (coord < 0 || (!allowFixed && coord < fixedSize)) return -1;
  int32_t end = coord < fixedSize ? 0 : fixedSize;
  int32_t i = coord < fixedSize ? 0 : firstScrollable;
  const int32_t last = coord < fixedSize ? fixedCount : count;
  for (; i < last; ++i) {
    end += size(i);
    if (end > coord) break;
  }
  return i >= count ? -1 : i;
}

CellId GridCore::GetCellAtPoint(GridPoint p, bool allowFixed) {
  const CellId topLeft = GetTopLeftNonFixedCell();
  // With no valid scrollable top-left and fixed cells not allowed, no cell can be hit.
  if (!allowFixed && !topLeft.IsValid()) return CellId();
  return CellId(IndexAt(true, p.y, allowFixed, topLeft.row),
                IndexAt(false, p.x, allowFixed, topLeft.col));
}

GridPoint GridCore::ToCellPoint(int32_t row, int32_t col, GridPoint p) {
  GridPoint origin;
  // A cell that is not shown gives the origin instead of an offset.
  if (!GetCellTopLeft(row, col, &origin)) return {0, 0};
  return {p.x - origin.x, p.y - origin.y};
}

// A cached row of -1 forces a new walk. The walk adds column widths (and row heights) from the
// first scrollable index until the scroll position is reached. For example, position 100 with
// widths 60, 60 moves two columns, to the column starting at 120. It never goes past the last
// index, so a top-left always exists.
CellId GridCore::GetTopLeftNonFixedCell(bool recalculate) {
  if (recalculate || m_cellTopLeftCache.row == -1) {
    const int32_t vpos = GetScrollPosition(kVertBar);
    const int32_t hpos = GetScrollPosition(kHorzBar);
    int32_t col = m_nFixedColumnCount;
    int32_t x = 0;
    while (x < hpos && col < m_nColumnCount - 1) {
      x += GetColumnWidth(col);
      ++col;
    }
    int32_t row = m_nFixedRowCount;
    int32_t y = 0;
    while (y < vpos && row < m_nRowCount - 1) {
      y += GetRowHeight(row);
      ++row;
    }
    m_cellTopLeftCache = CellId(row, col);
  }
  return m_cellTopLeftCache;
}

CellRange GridCore::GetVisibleCellRange(GridRect* covered, bool recalculate) {
  return ShownCellRange(covered, recalculate, false);
}

CellRange GridCore::GetWhollyVisibleCellRange(bool recalculate) {
  return ShownCellRange(nullptr, recalculate, true);
}

// Rows are added until their running bottom reaches the client bottom, so a partly cut last row
// counts as visible. For example, with fixed height 24, rows of 16 and a client bottom of 100, the
// sixth row ends at 120 and is dropped only when wholly is set.
CellRange GridCore::ShownCellRange(GridRect* covered, bool recalculate, bool wholly) {
  const GridRect client = GetClientRect();
  const CellId topLeft = GetTopLeftNonFixedCell(recalculate);
  int32_t y = GetFixedRowsHeight();
  int32_t row = topLeft.row;
  while (row < m_nRowCount && y < client.bottom) {
    y += GetRowHeight(row);
    ++row;
  }
  // A last row cut off by the edge does not count as wholly shown.
  if (wholly && y > client.bottom && row - 1 > 0) --row;
  int32_t x = GetFixedColumnsWidth();
  int32_t col = topLeft.col;
  while (col < m_nColumnCount && x < client.right) {
    x += GetColumnWidth(col);
    ++col;
  }
  if (wholly && x > client.right && col - 1 > 0) --col;
  // The covered area is clamped to the client, so it never reaches under a shown scroll bar.
  if (covered) *covered = {0, 0, std::min(x, client.right), std::min(y, client.bottom)};
  return CellRange(topLeft.row, topLeft.col, row - 1, col - 1);
}

// Both corner cells must have a position, so a range whose first cell is scrolled off gives false.
bool GridCore::GetRangeBounds(const CellRange& range, GridRect* rect) {
  if (!IsRangeInGrid(range)) return false;
  GridRect first;
  GridRect last;
  if (!GetCellBounds(range.minRow, range.minCol, &first) ||
      !GetCellBounds(range.maxRow, range.maxCol, &last)) {
    return false;
  }
  *rect = {first.left, first.top, last.right, last.bottom};
  return true;
}

bool GridCore::IsCellOnScreen(int32_t row, int32_t col) {
  if (!HasWindow()) return false;
  GridPoint p;
  if (!GetCellTopLeft(row, col, &p)) return false;
  const GridRect client = GetClientRect();
  // Only the top-left corner is tested, so a cell cut off by the right or bottom edge still counts
  // as on screen.
  return p.x < client.right && p.y < client.bottom;
}

// Hits are looked for only in the fixed-row band. A hit is within m_nDividerSlack of a column's
// left edge (except column 0) or of its right edge. For example, with slack 4, a column starting
// at 100 and 50 wide, x 147 is 3 from its end and hits.
bool GridCore::IsOverColumnDivider(GridPoint p) {
  if (p.y >= GetFixedRowsHeight()) return false;
  const CellId cell = GetCellAtPoint(p, true);
  GridPoint start;
  if (!GetCellTopLeft(cell.row, cell.col, &start)) return false;
  if (p.x - start.x < m_nDividerSlack && cell.col != 0) return true;
  return start.x + GetColumnWidth(cell.col) - p.x < m_nDividerSlack;
}

bool GridCore::IsOverRowDivider(GridPoint p) {
  if (p.x >= GetFixedColumnsWidth()) return false;
  const CellId cell = GetCellAtPoint(p, true);
  GridPoint start;
  if (!GetCellTopLeft(cell.row, cell.col, &start)) return false;
  if (p.y - start.y < m_nDividerSlack && cell.row != 0) return true;
  return start.y + GetRowHeight(cell.row) - p.y < m_nDividerSlack;
}

QSize GridCore::MeasureCellText(int32_t row, int32_t col, const std::string& text) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->MeasureText(text) : QSize(0, 0);
}

GridRect GridCore::GetClientRect() const {
  // The scroll bars take their size from the window, and each size is clamped to 0.
  int32_t width = m_nWindowWidth - (IsVertBarShown() ? kScrollBarWidth : 0);
  int32_t height = m_nWindowHeight - (IsHorzBarShown() ? kScrollBarHeight : 0);
  return {0, 0, std::max(width, 0), std::max(height, 0)};
}

void GridCore::SetWindowSize(int32_t width, int32_t height) {
  m_bHasWindow = true;
  m_nWindowWidth = std::max(width, 0);
  m_nWindowHeight = std::max(height, 0);
  InvalidateTopLeft();
}

void GridCore::OnSize(int32_t width, int32_t height) {
  // A size change made while handling one (the scroll bars appearing) does
  // not start another.
  static bool s_inSize = false;
  if (s_inSize) {
    SetWindowSize(width, height);
    return;
  }
  s_inSize = true;
  // The open edit is stored or refused before the geometry changes under its editor.
  FinishOpenEdit();
  SetWindowSize(width, height);
  UpdateScrollBars();
  s_inSize = false;
}

}  // namespace veltrano::trugo::grid
