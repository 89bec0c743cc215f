// The selection: off in every screen but while one shows rows selected
// (EnableSelection). With it off, the operations here do nothing and the
// selection is the empty range.
#include <algorithm>

#include "handheld/grid/GridCore.h"

namespace veltrano::trugo::grid {

void GridCore::ApplySelectionState(int32_t row, int32_t col, uint32_t bits) {
  // Changes the state and repaints the cell together, so each visible change is redrawn.
  SetCellState(row, col, bits);
  InvalidateCell(row, col);
}

void GridCore::ClearSelection() {
  // The loop works on a copy, so it does not depend on whether SetCellState changes
  // m_selectedCells while it runs.
  const auto selected = m_selectedCells;
  for (const auto& [row, col] : selected) {
    ApplySelectionState(row, col, GetCellState(row, col) & ~state::kSelected);
  }
  m_selectedCells.clear();
}

void GridCore::ResetSelectedRange() {
  ClearSelection();
  // Row and column -1 leave no cell focused.
  SetFocusCell(-1, -1);
}

void GridCore::EnableSelection(bool on) {
  m_bSelectionAllowed = on;
  // Disabling the selection also drops the current one, so IsCellInSelection and
  // GetSelectionBounds agree.
  if (!on) ClearSelection();
}

void GridCore::SetSelectedRange(int32_t minRow, int32_t minCol, int32_t maxRow, int32_t maxCol,
                                bool forceRepaint, bool selectCells) {
  if (!m_bSelectionAllowed) return;
  ClearSelection();
  if (selectCells) {
    // Bounds are clamped to the grid; negative minimums start at 0, and a minimum above its
    // maximum selects nothing.
    for (int32_t row = std::max(minRow, 0); row <= maxRow && row < m_nRowCount; ++row) {
      for (int32_t col = std::max(minCol, 0); col <= maxCol && col < m_nColumnCount; ++col) {
        ApplySelectionState(row, col, GetCellState(row, col) | state::kSelected);
      }
    }
  }
  if (forceRepaint) InvalidateGrid();
}

bool GridCore::IsCellInSelection(int32_t row, int32_t col) const {
  return m_bSelectionAllowed && m_selectedCells.count({row, col}) != 0;
}

void GridCore::SelectCellRange(const CellRange& range) {
  // Corners are normalised, so a drag up and left works: (5,3) to (2,1) selects rows 2..5 and
  // columns 1..3.
  SetSelectedRange(std::min(range.minRow, range.maxRow), std::min(range.minCol, range.maxCol),
                   std::max(range.minRow, range.maxRow), std::max(range.minCol, range.maxCol));
}

void GridCore::SelectRowRange(int32_t firstRow, int32_t lastRow) {
  // A row selection spans only the non-fixed columns.
  SelectCellRange(CellRange(firstRow, m_nFixedColumnCount, lastRow, m_nColumnCount - 1));
}

void GridCore::SelectColumnRange(int32_t firstCol, int32_t lastCol) {
  SelectCellRange(CellRange(m_nFixedRowCount, firstCol, m_nRowCount - 1, lastCol));
}

void GridCore::SelectEverything() {
  SelectCellRange(
      CellRange(m_nFixedRowCount, m_nFixedColumnCount, m_nRowCount - 1, m_nColumnCount - 1));
}

void GridCore::ExtendSelectionTo(CellId cell) {
  if (!m_bSelectionAllowed || !IsCellInGrid(cell)) return;
  // Without a valid anchor the cell itself is the anchor, which gives a one-cell range in the
  // default case.
  const CellId anchor = IsCellInGrid(m_cellSelectionAnchor) ? m_cellSelectionAnchor : cell;
  switch (m_nStylusMode) {
    case kStylusHeaderCorner:
      SelectEverything();
      break;
    case kStylusColumnHeader:
      SelectColumnRange(anchor.col, cell.col);
      break;
    case kStylusRow:
      SelectRowRange(anchor.row, cell.row);
      break;
    default:
      SelectCellRange(CellRange(anchor.row, anchor.col, cell.row, cell.col));
      break;
  }
}

CellRange GridCore::GetSelectionBounds() const {
  if (!m_bSelectionAllowed || m_selectedCells.empty()) return CellRange();
  // Bounds start past the extremes so the first cell sets them. In a 10×4 grid, starting from
  // (10,4,-1,-1), the cells (2,1) and (3,3) give (2,1,3,3).
  CellRange bounds(m_nRowCount, m_nColumnCount, -1, -1);
  for (const auto& [row, col] : m_selectedCells) {
    bounds.minRow = std::min(bounds.minRow, row);
    bounds.minCol = std::min(bounds.minCol, col);
    bounds.maxRow = std::max(bounds.maxRow, row);
    bounds.maxCol = std::max(bounds.maxCol, col);
  }
  return bounds;
}

void GridCore::ClearCellsInRange(const CellRange& range) {
  for (int32_t row = std::max(range.minRow, 0); row <= range.maxRow && row < m_nRowCount; ++row) {
    // Hidden rows and columns, whose size is 0, keep their text.
    if (GetRowHeight(row) == 0) continue;
    for (int32_t col = std::max(range.minCol, 0); col <= range.maxCol && col < m_nColumnCount;
         ++col) {
      if (GetColumnWidth(col) != 0) ClearCellText(row, col, std::string());
    }
  }
  InvalidateGrid();
}

}  // namespace veltrano::trugo::grid
