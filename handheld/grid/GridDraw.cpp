// Painting the grid: background, the four kinds of cells and the grid lines.
#include <algorithm>
#include <vector>

#include <QPainter>

#include "handheld/grid/GridCore.h"
#include "handheld/grid/GridPaint.h"

namespace veltrano::trugo::grid {

// Redraw is switched on before InvalidateGrid is called, because InvalidateGrid does nothing while
// m_bRedrawAllowed is false. So turning redraw back on repaints the whole grid once. Turning it
// off, or on when it is already on, only stores the flag.
void GridCore::SetRedraw(bool allow, bool resetScrollBars) {
  if (allow && !m_bRedrawAllowed) {
    m_bRedrawAllowed = true;
    InvalidateGrid();
  }
  m_bRedrawAllowed = allow;
  if (resetScrollBars) UpdateScrollBars();
}

void GridCore::InvalidateArea(const GridRect*) {}

void GridCore::InvalidateGrid() {
  if (HasWindow() && m_bRedrawAllowed) InvalidateArea(nullptr);
}

bool GridCore::InvalidateCell(int32_t row, int32_t col) {
  if (!HasWindow() || !m_bRedrawAllowed || !IsCellInGrid(row, col)) return false;
  if (!IsCellOnScreen(row, col)) return false;
  GridRect rect;
  if (!GetCellBounds(row, col, &rect)) return false;
  // GetCellBounds gives an inclusive right and bottom (x + width - 1), so one is added to cover
  // the last pixel. For example, a cell at x 10 that is 40 wide has right 49, widened here to 50.
  rect.right += 1;
  rect.bottom += 1;
  InvalidateArea(&rect);
  return true;
}

bool GridCore::InvalidateCells(const CellRange& range) {
  if (!HasWindow() || !m_bRedrawAllowed || !IsRangeInGrid(range)) return false;
  const CellRange shown = GetVisibleCellRange();
  // The part in view: the fixed rows (columns) and the shown ones.
  auto inView = [](int32_t first, int32_t last, int32_t fixed, int32_t shownFirst,
                   int32_t shownLast) {
    std::vector<int32_t> indexes;
    for (int32_t i = first; i <= std::min(last, fixed - 1); ++i) indexes.push_back(i);
    for (int32_t i = std::max(first, shownFirst); i <= std::min(last, shownLast); ++i) {
      // Shown indexes below the fixed count were already added by the first loop, so they are
      // skipped here and not repeated.
      if (i >= fixed) indexes.push_back(i);
    }
    return indexes;
  };
  const std::vector<int32_t> cols =
      inView(range.minCol, range.maxCol, m_nFixedColumnCount, shown.minCol, shown.maxCol);
  for (int32_t row : inView(range.minRow, range.maxRow, m_nFixedRowCount, shown.minRow, shown.maxRow)) {
    for (int32_t col : cols) InvalidateCell(row, col);
  }
  return true;
}

bool GridCore::RepaintCell(int32_t row, int32_t col, QPainter* painter) {
  if (!m_bRedrawAllowed || !IsCellOnScreen(row, col)) return false;
  GridRect rect;
  if (!GetCellBounds(row, col, &rect)) return false;
  // Drawing happens in the window's paint: without a painter the cell is
  // drawn there.
  if (!painter) return InvalidateCell(row, col);
  // Lines are drawn only under and to the right of scrollable cells. Mode 1 draws the bottom line,
  // mode 2 the right line, and mode 3 both, matching the line loops of DrawGrid. The "+ 1" reaches
  // the corner pixel shared with the next cell.
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return false;
  const bool drawn = cell->DrawCell(painter, row, col, rect, true);
  if (!cell->IsFixedCell()) {
    if (m_nGridLineMode == 3 || m_nGridLineMode == 1) {
      DrawLine(painter, rect.left, rect.bottom, rect.right + 1, rect.bottom, m_crGridLines);
    }
    if (m_nGridLineMode == 3 || m_nGridLineMode == 2) {
      DrawLine(painter, rect.right, rect.top, rect.right, rect.bottom + 1, m_crGridLines);
    }
  }
  return drawn;
}

bool GridCore::RepaintColumn(int32_t col) {
  // Rows out of view cannot draw; only those in view are tried.
  const CellRange shown = GetVisibleCellRange();
  // Returns true only if every row is in view and repaints. A single row out of view makes the
  // result false, even though that row was never tried.
  bool all = true;
  for (int32_t row = 0; row < m_nRowCount; ++row) {
    const bool inView = row < m_nFixedRowCount || (row >= shown.minRow && row <= shown.maxRow);
    if (!inView || !RepaintCell(row, col)) all = false;
  }
  return all;
}

// Invalidates each cell of the row so it is drawn by the next paint. The result is false if any
// cell is hidden, out of view or redraw is off.
bool GridCore::RedrawRow(int32_t row) {
  bool all = true;
  for (int32_t col = 0; col < m_nColumnCount; ++col) {
    if (!InvalidateCell(row, col)) all = false;
  }
  return all;
}

void GridCore::DrawGrid(QPainter* painter, GridRect clip) {
  if (!m_bRedrawAllowed || clip.IsEmpty()) return;
  GridRect covered;
  const CellRange visible = GetVisibleCellRange(&covered);
  const int32_t fixedW = GetFixedColumnsWidth();
  const int32_t fixedH = GetFixedRowsHeight();

  // Background, each part only where the clip box reaches it.
  if (clip.left < fixedW && clip.top < fixedH) {
    // The fixed-column band and the fixed-row band reach only to the covered edge of the cells.
    // The fixed-row fill starts one pixel left of fixedW, so it overlaps the last fixed column's
    // right edge.
    FillSolid(painter, {clip.left, clip.top, fixedW, fixedH}, GetDefaultCell(true, true)->GetBackColour());
  }
  if (clip.left < fixedW && clip.top < covered.bottom) {
    FillSolid(painter, {clip.left, clip.top, fixedW, covered.bottom},
              GetDefaultCell(false, true)->GetBackColour());
  }
  if (clip.top < fixedH && clip.right > fixedW && clip.left < covered.right) {
    FillSolid(painter, {fixedW - 1, clip.top, covered.right, fixedH},
              GetDefaultCell(true, false)->GetBackColour());
  }
  {
    // The scrollable area is the covered area clipped to the clip box and pushed past the fixed
    // bands. Anything right of or below the covered area gets the grid's own background colour.
    GridRect normal = {std::max({covered.left, clip.left, fixedW}),
                       std::max({covered.top, clip.top, fixedH}),
                       std::min(covered.right, clip.right), std::min(covered.bottom, clip.bottom)};
    FillSolid(painter, normal, GetDefaultCell(false, false)->GetBackColour());
  }
  if (covered.right < clip.right) {
    FillSolid(painter, {covered.right, clip.top, clip.right, clip.bottom}, m_crGridBack);
  }
  if (covered.bottom < clip.bottom && clip.left < covered.right) {
    FillSolid(painter, {clip.left, covered.bottom, covered.right, clip.bottom}, m_crGridBack);
  }

  // In virtual mode the source is told the visible range before any cell is fetched, so it can
  // prepare those cells.
  if (m_bVirtualMode) SendCacheHint(visible);

  auto drawCell = [&](int32_t row, int32_t col, int32_t x, int32_t y) {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) return;
    // Inclusive right and bottom, as in GetCellBounds.
    const GridRect rect = {x, y, x + GetColumnWidth(col) - 1, y + GetRowHeight(row) - 1};
    cell->DrawCell(painter, row, col, rect, false);
  };

  // Rows and columns whose cells meet the clip box, from a start position.
  auto eachRow = [&](int32_t first, int32_t last, int32_t y0, auto&& body) {
    int32_t y = y0;
    for (int32_t row = first; row <= last; ++row) {
      // The walk stops at the first row that starts at or below the clip bottom. A row is drawn
      // only if its last pixel reaches the clip top. For example, with clip.top 30, a row at y 16
      // with height 16 ends at 31 and is drawn.
      if (y >= clip.bottom) break;
      const int32_t h = GetRowHeight(row);
      if (y + h - 1 >= clip.top) body(row, y);
      y += h;
    }
  };
  auto eachCol = [&](int32_t first, int32_t last, int32_t x0, auto&& body) {
    int32_t x = x0;
    for (int32_t col = first; col <= last; ++col) {
      if (x >= clip.right) break;
      const int32_t w = GetColumnWidth(col);
      if (x + w - 1 >= clip.left) body(col, x);
      x += w;
    }
  };

  // With no fixed rows or columns this is -1, so the fixed loops run zero times.
  const int32_t lastFixedRow = m_nFixedRowCount - 1;
  const int32_t lastFixedCol = m_nFixedColumnCount - 1;
  // The corner, the fixed columns, the fixed rows, then the scrollable cells.
  eachRow(0, lastFixedRow, 0, [&](int32_t row, int32_t y) {
    eachCol(0, lastFixedCol, 0, [&](int32_t col, int32_t x) { drawCell(row, col, x, y); });
  });
  eachRow(visible.minRow, visible.maxRow, fixedH, [&](int32_t row, int32_t y) {
    eachCol(0, lastFixedCol, 0, [&](int32_t col, int32_t x) { drawCell(row, col, x, y); });
  });
  eachRow(0, lastFixedRow, 0, [&](int32_t row, int32_t y) {
    eachCol(visible.minCol, visible.maxCol, fixedW,
            [&](int32_t col, int32_t x) { drawCell(row, col, x, y); });
  });
  eachRow(visible.minRow, visible.maxRow, fixedH, [&](int32_t row, int32_t y) {
    eachCol(visible.minCol, visible.maxCol, fixedW,
            [&](int32_t col, int32_t x) { drawCell(row, col, x, y); });
  });

  // Grid lines over the scrollable part; fixed cells draw their own edges.
  if (m_nGridLineMode == 3 || m_nGridLineMode == 2) {
    int32_t x = fixedW;
    for (int32_t col = visible.minCol; col <= visible.maxCol; ++col) {
      // Each line sits on the last pixel of its column, x - 1, which is that cell's inclusive
      // right edge. For example, with fixedW 40 and a first column 60 wide, the line is at x 99.
      x += GetColumnWidth(col);
      DrawLine(painter, x - 1, fixedH, x - 1, covered.bottom, m_crGridLines);
    }
  }
  if (m_nGridLineMode == 3 || m_nGridLineMode == 1) {
    int32_t y = fixedH;
    for (int32_t row = visible.minRow; row <= visible.maxRow; ++row) {
      y += GetRowHeight(row);
      DrawLine(painter, fixedW, y - 1, covered.right, y - 1, m_crGridLines);
    }
  }
  // The paint is over: the screen may let go of what it kept for it.
  if (m_bVirtualMode) SendCacheHint(CellRange());
}

}  // namespace veltrano::trugo::grid
