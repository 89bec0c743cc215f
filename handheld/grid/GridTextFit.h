// Does a grid show its texts whole? A cell draws its text inside its edges
// and margins and clips it there: a text wider than that room loses its end,
// or, in the right-aligned and centred cells of most lists, its beginning
// ("arrow" for "Farrow"). The layout checks measure the texts a screen draws
// into its grids with these rules, in the cell's font and text format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrano::trugo::grid {

class CGridCtrl;

struct CellTextFault {
  int32_t row;
  int32_t col;
  std::string text;     // as shown (UTF-8)
  std::string problem;  // e.g. "needs 52 px across, room 41 x 17 px"
};

// Why the text of cell (row, col) does not show whole, also inside the focus
// frame when it is not a fixed cell; nullopt when it does (an empty cell or
// one outside the grid always does).
std::optional<std::string> CellTextProblem(const CGridCtrl& grid, int32_t row, int32_t col);

// The faults of every fixed cell (the headings and fixed label columns) and
// of every cell in `label_columns`, which show fixed labels without being
// fixed cells. Hidden rows and columns are left out.
std::vector<CellTextFault> CheckLabelTexts(const CGridCtrl& grid, const std::vector<int32_t>& label_columns = {});

// The faults of every cell in a shown row and column: the headings and
// labels, and the values the grid holds now.
std::vector<CellTextFault> CheckShownTexts(const CGridCtrl& grid);

// Why the grid's columns do not all show side by side in its window (a list
// that must be scrolled sideways to see its last column); nullopt when they do.
std::optional<std::string> ColumnsFitProblem(const CGridCtrl& grid);

}  // namespace veltrano::trugo::grid
