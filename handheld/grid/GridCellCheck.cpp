/*
 * Implements the check cell: it draws the base cell, then a check box placed from the rectangle of
 * that last drawing, and flips the state on a tap inside the box. GetCheckBoxRect, the repaint in
 * SetCheck and the hit test in Tapped all work from m_lastRect, which stays empty until the first
 * DrawCell, so they only find the box after the cell has been drawn once. Changes are reported to
 * the owner grid under the stored row and column, which the grid keeps current through
 * SetPosition.
 */
#include "handheld/grid/GridCellCheck.h"

#include <algorithm>

#include "handheld/grid/GridCore.h"
#include "handheld/grid/GridPaint.h"

namespace veltrano::trugo::grid {

// Lets the grid create a check cell by class, through SetCellType or as the default cell class.
const GridCellClass CGridCellCheck::kClass = {
    "CGridCellCheck",
    []() -> std::unique_ptr<CGridCellBase> { return std::make_unique<CGridCellCheck>(); }};

// A scroll bar height under 4 is replaced by 16; for example a height of 2 gives a 16-pixel box.
int32_t CheckBoxSize() {
  const int32_t s = kScrollBarHeight;
  return s < 4 ? 16 : s;
}

void CGridCellCheck::SetPosition(int32_t row, int32_t col) {
  m_row = row;
  m_col = col;
}

// Example with text present, a margin of 1, a box of 16 and a cell left edge of 10: left becomes
// 10 + 1 + 2 - 1 = 12 and right becomes 12 + 16 = 28.
GridRect CGridCellCheck::GetCheckBoxRect() const {
  const int32_t s = CheckBoxSize();
  const int32_t m = static_cast<int32_t>(GetTextMargin());
  GridRect box = {m_lastRect.left + m, m_lastRect.top + m, m_lastRect.right + m,
                  m_lastRect.bottom + m};
  int32_t dx = 2;
  // A cell without text centres the box horizontally instead of placing it 2 pixels in from the
  // margin.
  if (GetTextValue().empty()) dx = (m_lastRect.Width() - s) / 2;
  if (dx > 0) box.left += dx;
  // The box is pulled back one pixel to the left and two pixels up, but only where the edge stays
  // above 0 and 1.
  if (box.left > 0) box.left -= 1;
  const int32_t dy = (m_lastRect.Height() - s) / 2;
  if (dy > 0) box.top += dy;
  if (box.top > 1) box.top -= 2;
  // The margin added to right and bottom above is overwritten here: the box is always s by s from
  // its top-left corner.
  box.right = box.left + s;
  box.bottom = box.top + s;
  return box;
}

bool CGridCellCheck::DrawCell(QPainter* painter, int32_t row, int32_t col, GridRect rect,
                              bool erase) {
  // The base cell is drawn first so the box lands on top of its background and text.
  const bool result = CGridCell::DrawCell(painter, row, col, rect, erase);
  m_lastRect = rect;
  // The rectangle is recorded even without a painter, so later hit tests still have a place.
  if (painter) DrawCheckBox(painter, GetCheckBoxRect(), m_checked != 0);
  return result;
}

bool CGridCellCheck::GetTextArea(GridRect* rect) const {
  const bool result = CGridCell::GetTextArea(rect);
  if (result && GetTextValue().empty()) {
    // The box sits centred in a cell without text: no part of it is text.
    rect->left = rect->right;
  } else if (result) {
    // Example with a box of 16 and a margin of 1: the text starts 18 pixels further right, and
    // never past the right edge.
    const int32_t shift = CheckBoxSize() + 2 * static_cast<int32_t>(GetTextMargin());
    rect->left = std::min(rect->left + shift, rect->right);
  }
  return result;
}

QSize CGridCellCheck::MeasureCell() const {
  // Adds the box and both margins to the width and to the height.
  const int32_t extra = CheckBoxSize() + 2 * static_cast<int32_t>(GetTextMargin());
  return CGridCell::MeasureCell() + QSize(extra, extra);
}

int32_t CGridCellCheck::SetCheck(int32_t checked, bool notify) {
  const int32_t old = m_checked;
  m_checked = checked;
  GridCore* grid = GetOwnerGrid();
  // The repaint waits for the first drawing and for the grid to allow redrawing; the +1 turns the
  // inclusive cell rectangle into the area the grid invalidates.
  if (grid && !m_lastRect.IsEmpty() && grid->IsRedrawAllowed()) {
    const GridRect area = {m_lastRect.left, m_lastRect.top, m_lastRect.right + 1,
                           m_lastRect.bottom + 1};
    grid->InvalidateArea(&area);
  }
  // The notification goes out even when no repaint was possible.
  if (notify && grid) grid->NotifyCheckToggled(m_row, m_col);
  return old;
}

void CGridCellCheck::Tapped(GridPoint point) {
  GridCore* grid = GetOwnerGrid();
  if (!grid) return;
  // The tap arrives relative to the cell; adding the corner of the last rectangle puts it in the
  // box's coordinates.
  point.x += m_lastRect.left;
  point.y += m_lastRect.top;
  GridRect hit = GetCheckBoxRect();
  // The right 4 pixels of the box do not count as a hit.
  hit.right -= 4;
  // Taps are ignored during a hold gesture and on cells drawn with the locked background colour.
  if (grid->m_bHoldGesture || GetBackColour() == kLockedBackColour) return;
  if (!hit.Contains(point)) return;
  // Any nonzero state becomes 0; 0 becomes 1.
  m_checked = m_checked ? 0 : 1;
  const GridRect area = {m_lastRect.left, m_lastRect.top, m_lastRect.right + 1,
                         m_lastRect.bottom + 1};
  grid->InvalidateArea(&area);
  grid->NotifyCheckToggled(m_row, m_col);
}

}  // namespace veltrano::trugo::grid
