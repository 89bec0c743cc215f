// The page grid's contents for the list pages (supplementary, medicine,
// work) and the station page: size, fixed rows and columns, widths, row
// heights and the cells, as plain data the card puts into its grid. The
// cells are added by a running cell that moves one column on and wraps to
// column 1 of the next row after the last column.
#pragma once

#include <string>
#include <vector>

#include "handheld/sowcard/cycle_history.h"

namespace veltrano::trugo {

inline constexpr grid::COLORREF kPageGrey = grid::Rgb(191, 191, 191);
inline constexpr grid::COLORREF kPageTint = grid::Rgb(221, 221, 221);
inline constexpr int kPageRowHeight = 17;

struct PageLayout {
  int rows = 0;
  int columns = 0;
  int fixed_rows = 0;
  int fixed_columns = 0;
  std::vector<int> widths;
  std::vector<int> row_heights;  // per row; 0 for the grid's default
  std::vector<CycleCell> cells;
  int focus_row = -1, focus_column = -1;  // the cell to bring into view and focus; -1 none
  std::vector<std::string> rule_names;   // the drop-down of the rule cells

  // Head cell (text only) at (row, column).
  void Head(int row, int column, std::string text);
  // The focus goes to the row of list entry `item`, on its first editable
  // cell right of `column` (the cell itself when none is): where typing
  // goes on after an edit of that cell.
  void FocusEntry(int item, int column);
  const CycleCell* At(int row, int column) const;
};

class PageCells {
 public:
  PageCells(PageLayout& layout, int row, int column) : layout_(layout), row_(row), column_(column) {}

  int row() const { return row_; }
  int column() const { return column_; }
  void set_item(int item) { item_ = item; }
  void set_row_height(int height);

  // A read-only cell showing `text`.
  void Label(std::string text = {}, grid::COLORREF background = kPageGrey);
  // A number: empty for 0; `text` when the caller formats it.
  void Number(std::string text, int limit, bool editable);
  void Check(bool checked);
  void Text(std::string text, int limit, bool editable, bool left_aligned);
  void Date(std::string text, bool editable, grid::COLORREF background = grid::Rgb(255, 255, 255));
  // A drop-down of the layout's rule names, or grey text when it may not change.
  void Rule(std::string name, bool editable);

 private:
  CycleCell Here(CycleCellKind kind) const;
  void Add(CycleCell cell);

  PageLayout& layout_;
  int row_;
  int column_;
  int item_ = -1;
};

}  // namespace veltrano::trugo
