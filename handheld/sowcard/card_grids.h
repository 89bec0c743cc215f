// Puts what the sow card derived into its grids: the cycle grid of pages
// 0-3 from a CycleGridLayout, and the statistics grid (labels and values).
#pragma once

#include "handheld/grid/GridCtrl.h"
#include "handheld/sowcard/cycle_history.h"
#include "handheld/sowcard/field_editor.h"
#include "handheld/sowcard/page_layout.h"

namespace veltrano::trugo {

// Rebuilds the whole grid: 19 columns, the header row and the parity column
// fixed, the heads and the page's widths, every laid-out cell; drawing is
// off meanwhile. With `scroll`, the new-event cell is made visible and
// focused.
void FillCycleGrid(grid::CGridCtrl& grid, const CycleGridLayout& layout, bool scroll);
// The list and station pages: size, fixed cells, widths, heights, cells and
// the focus cell.
void FillPageGrid(grid::CGridCtrl& grid, const PageLayout& layout);

// The field editor: two columns (labels 60, values 110 pixels), the title
// row and the label column fixed, one grid row per editor row with its
// height (0 hides it), then the cells as FillEditorGrid writes them.
void SetUpEditorGrid(grid::CGridCtrl& grid, const std::vector<EditorRow>& rows);
// Writes the title, labels and values of the editor's rows: check cells,
// the rule drop-down, grey read-only cells, each value's edit limit.
void FillEditorGrid(grid::CGridCtrl& grid, const std::vector<EditorRow>& rows);

// Rewrites the read-only piglet cell of the new-event row, when shown.
void UpdatePigletCell(grid::CGridCtrl& grid, const CycleGridLayout& layout, int piglets);

// 5 rows x 4 columns: the labels of TextTable 5 in columns 0 and 2.
void SetUpStatisticsGrid(grid::CGridCtrl& grid);
// The ten values in columns 1 and 3 (empty texts leave empty cells).
void FillStatistics(grid::CGridCtrl& grid, const StatisticsTexts& values);

}  // namespace veltrano::trugo
