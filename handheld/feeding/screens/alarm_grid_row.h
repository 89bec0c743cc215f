// One row of an alarm list grid, as both alarm lists fill theirs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "handheld/grid/GridCtrl.h"

namespace veltrano::trugo {

// Every cell of `row` read-only with its text from `cells`; the cells from
// column `first_coloured` on light red while the alarm is on, else grey; the
// last column (the alarm text) drawn in `text_format`, a few pixels clear of
// the column before it.
void FillAlarmGridRow(grid::CGridCtrl& grid, int row, int height, std::span<const std::string> cells, bool alarm_on,
                      int first_coloured, uint32_t text_format);

}  // namespace veltrano::trugo
