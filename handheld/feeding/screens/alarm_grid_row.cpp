#include "handheld/feeding/screens/alarm_grid_row.h"

namespace veltrano::trugo {

namespace {
constexpr grid::COLORREF kAlarmOff = grid::Rgb(191, 191, 191);
constexpr grid::COLORREF kAlarmOn = grid::Rgb(255, 191, 191);
// The grids have no cell margins; the alarm text keeps this much room from
// the number or time right-aligned in the column before it.
constexpr uint32_t kAlarmTextMargin = 3;
}  // namespace

void FillAlarmGridRow(grid::CGridCtrl& grid, int row, int height, std::span<const std::string> cells, bool alarm_on,
                      int first_coloured, uint32_t text_format) {
  grid.SetRowHeight(row, height);
  const int columns = static_cast<int>(cells.size());
  for (int c = 0; c < columns; ++c) {
    grid.SetCellText(row, c, cells[static_cast<size_t>(c)]);
    grid.SetCellState(row, c, grid.GetCellState(row, c) | grid::state::kReadOnly);
    if (c >= first_coloured) grid.SetCellBackColour(row, c, alarm_on ? kAlarmOn : kAlarmOff);
  }
  grid.SetCellFormat(row, columns - 1, text_format);
  if (grid::CGridCellBase* text = grid.GetCell(row, columns - 1)) text->SetTextMargin(kAlarmTextMargin);
}

}  // namespace veltrano::trugo
