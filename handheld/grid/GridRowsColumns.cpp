// Rows and columns added or removed one at a time, and a grid covered with
// default cells.
#include <new>

#include "handheld/grid/GridCore.h"

namespace veltrano::trugo::grid {

int32_t GridCore::AddRowAt(const std::string& heading, int32_t row) {
  // A negative row appends. Any other row must lie among the existing non-fixed rows, so a row
  // equal to m_nRowCount returns -1.
  if (row >= 0 && (row < m_nFixedRowCount || row >= m_nRowCount)) return -1;
  // Focus and selection name cells by place, and the places are about to move.
  ResetSelectedRange();
  // Column 0 must exist to hold the heading.
  if (m_nColumnCount == 0) SetColumnCount(1);
  if (row < 0) row = m_nRowCount;
  // Nothing is added when memory runs out. (The index 0 that could mean
  // that would pass for a real row.)
  try {
    // The height starts at 0 and is set once the heading has been measured.
    m_arRowHeights.insert(m_arRowHeights.begin() + row, 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // In virtual mode only sizes are kept, with no cell objects.
  if (!m_bVirtualMode) {
    try {
      GridRow cells;
      cells.reserve(static_cast<size_t>(m_nColumnCount));
      for (int32_t col = 0; col < m_nColumnCount; ++col) cells.push_back(CreateCell(row, col));
      m_arRows.insert(m_arRows.begin() + row, std::move(cells));
    } catch (const std::bad_alloc&) {
      // Removing the height again keeps the heights and the row list the same length.
      m_arRowHeights.erase(m_arRowHeights.begin() + row);
      return -1;
    }
  }
  ++m_nRowCount;
  InvalidateTopLeft();
  // The rows below moved down: their cells learn their new place.
  if (!m_bVirtualMode) {
    for (int32_t r = row + 1; r < m_nRowCount; ++r) TellPositions(r);
  }
  SetCellText(row, 0, heading);
  // An empty heading takes the default cell's height; otherwise the heading's measured height sets
  // the row height.
  m_arRowHeights[static_cast<size_t>(row)] =
      heading.empty() ? GetDefaultCell(true, false)->GetDefaultHeight()
                      : MeasureCellText(row, 0, heading).height();
  UpdateScrollBars();
  MarkModified(true, -1, -1);
  return row;
}

bool GridCore::InsertColumnCells(int32_t col) {
  // Counts the rows that already got their cell, so a failure removes exactly those.
  size_t done = 0;
  try {
    m_arColumnWidths.insert(m_arColumnWidths.begin() + col, 0);
    if (!m_bVirtualMode) {
      for (; done < m_arRows.size(); ++done) {
        GridRow& cells = m_arRows[done];
        cells.insert(cells.begin() + col, CreateCell(static_cast<int32_t>(done), col));
      }
    }
  } catch (const std::bad_alloc&) {
    for (size_t row = 0; row < done; ++row) m_arRows[row].erase(m_arRows[row].begin() + col);
    // The width entry is removed only if its insert succeeded, seen by the size exceeding the not
    // yet incremented m_nColumnCount.
    if (m_arColumnWidths.size() > static_cast<size_t>(m_nColumnCount)) {
      m_arColumnWidths.erase(m_arColumnWidths.begin() + col);
    }
    return false;
  }
  return true;
}

int32_t GridCore::AddColumnAt(const std::string& heading, uint32_t format, int32_t col) {
  // Unlike AddRowAt, col may equal m_nColumnCount to append; a negative col appends as well.
  if (col >= 0 && (col < m_nFixedColumnCount || col > m_nColumnCount)) return -1;
  // The focus and the selection name cells by place, and the places move.
  ResetSelectedRange();
  // Row 0 must exist to hold the heading.
  if (m_nRowCount == 0) SetRowCount(1);
  if (col < 0) col = m_nColumnCount;
  if (!InsertColumnCells(col)) return -1;
  ++m_nColumnCount;
  InvalidateTopLeft();
  for (int32_t row = 0; row < m_nRowCount && !m_bVirtualMode; ++row) TellPositions(row);
  SetCellText(0, col, heading);
  // The format goes to every row of the new column, fixed rows included.
  for (int32_t row = 0; row < m_nRowCount; ++row) SetCellFormat(row, col, format);
  m_arColumnWidths[static_cast<size_t>(col)] = MeasureCellText(0, col, heading).width();
  UpdateScrollBars();
  MarkModified(true, -1, -1);
  return col;
}

bool GridCore::RemoveColumn(int32_t col) {
  if (col < 0 || col >= m_nColumnCount) return false;
  ResetSelectedRange();
  if (!m_bVirtualMode) {
    for (int32_t row = 0; row < m_nRowCount; ++row) {
      // Each cell is destroyed before its slot is erased; the size check skips rows that have no
      // cell at col.
      DestroyCell(row, col);
      GridRow& cells = m_arRows[static_cast<size_t>(row)];
      if (col < static_cast<int32_t>(cells.size())) cells.erase(cells.begin() + col);
    }
  }
  m_arColumnWidths.erase(m_arColumnWidths.begin() + col);
  --m_nColumnCount;
  // Removing a column inside the fixed block shrinks that block by one.
  if (col < m_nFixedColumnCount) --m_nFixedColumnCount;
  InvalidateTopLeft();
  for (int32_t row = 0; row < m_nRowCount && !m_bVirtualMode; ++row) TellPositions(row);
  UpdateScrollBars();
  MarkModified(true, -1, -1);
  return true;
}

void GridCore::FillGridWithDefaultCells() {
  if (!HasWindow()) return;
  const GridRect client = GetClientRect();
  const CGridDefaultCell* defaults = GetDefaultCell(false, false);
  const int32_t width = defaults->GetDefaultWidth();
  const int32_t height = defaults->GetDefaultHeight();
  // Guards the divisions below against a zero size.
  if (width <= 0 || height <= 0) return;
  // The +1 covers a partial column at the right edge: a 200-pixel client with 64-pixel cells gives
  // 3+1=4 columns.
  SetColumnCount(client.Width() / width + 1);
  SetRowCount(client.Height() / height + 1);
  SetFixedRowCount(1);
  SetFixedColumnCount(1);
  StretchToClient();
}

}  // namespace veltrano::trugo::grid
