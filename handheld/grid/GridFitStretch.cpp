// Fitting columns and rows to their contents, and stretching them over the
// client area.
#include <algorithm>

#include <QGuiApplication>

#include "handheld/grid/GridCore.h"

namespace veltrano::trugo::grid {

namespace {

// Measuring needs the fonts of a running user interface and a window.
bool CanMeasure(const GridCore& grid) { return qGuiApp && grid.HasWindow(); }

}  // namespace

bool GridCore::FitColumnWidth(int32_t col, int32_t style, bool resetScrollBars) {
  if (col < 0 || col >= m_nColumnCount || GetColumnWidth(col) <= 0) return false;
  if (!qGuiApp || !HasWindow()) return false;
  if (style == 0) style = m_nFitStyle;
  const int32_t first = (style & 1) ? 0 : m_nFixedRowCount;
  const int32_t last = (style & 2) ? m_nRowCount - 1 : m_nFixedRowCount - 1;
  int32_t width = 0;
  for (int32_t row = first; row <= last; ++row) {
    if (const CGridCellBase* cell = GetCell(row, col)) {
      width = std::max(width, cell->MeasureCell().width());
    }
  }
  m_arColumnWidths[static_cast<size_t>(col)] = width;
  if (resetScrollBars) UpdateScrollBars();
  return true;
}

bool GridCore::FitRowHeight(int32_t row, bool resetScrollBars) {
  if (row < 0 || row >= m_nRowCount || GetRowHeight(row) <= 0) return false;
  if (!qGuiApp || !HasWindow()) return false;
  int32_t height = 0;
  for (int32_t col = 0; col < m_nColumnCount; ++col) {
    if (const CGridCellBase* cell = GetCell(row, col)) {
      height = std::max(height, cell->MeasureCell().height());
    }
  }
  m_arRowHeights[static_cast<size_t>(row)] = height;
  if (resetScrollBars) UpdateScrollBars();
  return true;
}

void GridCore::FitAllColumnWidths(int32_t style) {
  if (!CanMeasure(*this)) return;
  for (int32_t col = 0; col < m_nColumnCount; ++col) FitColumnWidth(col, style, false);
  UpdateScrollBars();
}

void GridCore::FitAllRowHeights() {
  if (!CanMeasure(*this)) return;
  for (int32_t row = 0; row < m_nRowCount; ++row) FitRowHeight(row, false);
  UpdateScrollBars();
}

void GridCore::FitAllCells(int32_t style) {
  if (!CanMeasure(*this)) return;
  if (style == 0) style = m_nFitStyle;
  const int32_t first = (style & 1) ? 0 : m_nFixedRowCount;
  const int32_t last = (style & 2) ? m_nRowCount - 1 : m_nFixedRowCount - 1;
  // Hidden rows and columns stay hidden; the others grow from nothing to
  // what their cells need.
  std::vector<int32_t> rows;
  std::vector<int32_t> cols;
  for (int32_t row = first; row <= last; ++row) {
    if (GetRowHeight(row) > 0) rows.push_back(row);
  }
  for (int32_t col = 0; col < m_nColumnCount; ++col) {
    if (GetColumnWidth(col) > 0) cols.push_back(col);
  }
  for (int32_t row : rows) m_arRowHeights[static_cast<size_t>(row)] = 1;
  for (int32_t col : cols) m_arColumnWidths[static_cast<size_t>(col)] = 0;
  for (int32_t row : rows) {
    for (int32_t col : cols) {
      const CGridCellBase* cell = GetCell(row, col);
      if (!cell) continue;
      const QSize size = cell->MeasureCell();
      int32_t& width = m_arColumnWidths[static_cast<size_t>(col)];
      int32_t& height = m_arRowHeights[static_cast<size_t>(row)];
      width = std::max(width, size.width());
      height = std::max(height, size.height());
    }
  }
  UpdateScrollBars();
  InvalidateGrid();
}

void GridCore::SpreadOver(bool vertical, int32_t first, int32_t delta) {
  std::vector<int32_t>& sizes = vertical ? m_arRowHeights : m_arColumnWidths;
  std::vector<size_t> shown;
  for (size_t i = static_cast<size_t>(first); i < sizes.size(); ++i) {
    if (sizes[i] > 0) shown.push_back(i);
  }
  // Equal shares, the odd pixels to the first ones. A shrinking share that
  // a small column cannot give leaves it at 1 pixel (it stays shown) and is
  // shared among the others in the next round.
  while (delta != 0 && !shown.empty()) {
    const auto count = static_cast<int32_t>(shown.size());
    const int32_t share = delta / count;
    const int32_t odd = delta % count;  // same sign as delta
    int32_t given = 0;
    std::vector<size_t> next;
    for (int32_t k = 0; k < count; ++k) {
      int32_t& size = sizes[shown[static_cast<size_t>(k)]];
      int32_t want = share + (k < (odd < 0 ? -odd : odd) ? (odd < 0 ? -1 : 1) : 0);
      if (size + want < 1) want = 1 - size;
      size += want;
      given += want;
      if (size > 1) next.push_back(shown[static_cast<size_t>(k)]);
    }
    delta -= given;
    if (delta > 0) break;  // growing always gives all
    shown = std::move(next);
  }
}

void GridCore::StretchAxis(bool vertical, bool includeFixed) {
  const int32_t first = includeFixed ? 0 : (vertical ? m_nFixedRowCount : m_nFixedColumnCount);
  if ((vertical ? m_nRowCount : m_nColumnCount) <= first) return;
  ShowScrollBars(vertical ? kVertBar : kHorzBar, false);
  const GridRect client = GetClientRect();
  SpreadOver(vertical, first,
             vertical ? client.Height() - GetTotalHeight() : client.Width() - GetTotalWidth());
  InvalidateGrid();
  UpdateScrollBars();
}

void GridCore::StretchLastColumn() {
  int32_t last = m_nColumnCount - 1;
  while (last >= 0 && GetColumnWidth(last) == 0) --last;
  if (last <= 0) return;
  ShowScrollBars(kHorzBar, false);
  const int32_t free = GetClientRect().Width() - GetTotalWidth();
  if (free > 0) {
    m_arColumnWidths[static_cast<size_t>(last)] += free;
    InvalidateGrid();
  }
  UpdateScrollBars();
}

void GridCore::StretchToClient(bool includeFixed) {
  // Columns again after the rows: fitting the rows may have taken away the
  // vertical bar, which gives the columns room.
  StretchColumnsToWidth(includeFixed);
  StretchRowsToHeight(includeFixed);
  StretchColumnsToWidth(includeFixed);
  InvalidateGrid();
}

}  // namespace veltrano::trugo::grid
