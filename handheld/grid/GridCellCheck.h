// A cell with a check box, toggled by a tap on the box or set by the keys
// '0' and '1'. Both report to the screen as GRIDN_ENDEDIT.
#pragma once

#include "handheld/grid/GridCell.h"

namespace veltrano::trugo::grid {

class CGridCellCheck : public CGridCell {
 public:
  static const GridCellClass kClass;

  const GridCellClass& CellClass() const override { return kClass; }

  // Stores the state and repaints the box; with `notify`, sends
  // GRIDN_ENDEDIT for the cell. Returns the previous state.
  int32_t SetCheck(int32_t checked, bool notify);
  int32_t GetCheck() const { return m_checked; }
  // The box inside the cell rectangle of the last drawing.
  GridRect GetCheckBoxRect() const;

  // The cell's place, told by the grid whenever the cell moves.
  void SetPosition(int32_t row, int32_t col) override;

  bool DrawCell(QPainter* painter, int32_t row, int32_t col, GridRect rect, bool erase) override;
  bool GetTextArea(GridRect* rect) const override;
  QSize MeasureCell() const override;
  void Tapped(GridPoint point) override;

 private:
  int32_t m_checked = 0;
  GridRect m_lastRect;  // empty until drawn; inclusive cell rectangle
  int32_t m_row = -1;
  int32_t m_col = -1;
};

// Side of the check box.
int32_t CheckBoxSize();

}  // namespace veltrano::trugo::grid
