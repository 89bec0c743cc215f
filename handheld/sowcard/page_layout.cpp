/*
 * Builds a PageLayout's cells as plain data. Head places a fixed cell at an explicit position.
 * PageCells is a cursor over one layout: each cell it adds carries the cursor's current row,
 * column and item, and the cursor then moves right, wrapping to column 1 of the next row.
 * FocusEntry and At search the flat cell vector linearly, and At returns the first cell at a
 * position.
 */
#include "handheld/sowcard/page_layout.h"

namespace veltrano::trugo {

void PageLayout::Head(int row, int column, std::string text) {
  CycleCell c;
  c.row = row;
  c.column = column;
  c.text = std::move(text);
  c.background = 0xFF000000;  // the fixed cells' own colour
  cells.push_back(std::move(c));
}

void PageLayout::FocusEntry(int item, int column) {
  // A negative item, or one with no cell below the fixed rows, leaves the focus as it was.
  if (item < 0) return;
  int row = -1;
  for (const CycleCell& c : cells) {
    if (c.row >= fixed_rows && c.item == item) {
      row = c.row;
      break;
    }
  }
  if (row < 0) return;
  focus_row = row;
  focus_column = column;
  // columns is one past the last column and serves as the "none found" value.
  int next = columns;
  for (const CycleCell& c : cells) {
    // Picks the nearest editable cell to the right. With 6 columns, column 2 and editable cells at
    // 3 and 5, the focus goes to column 3; with none, it stays on column 2.
    if (c.row == row && c.column > column && c.column < next && !c.read_only) next = c.column;
  }
  if (next < columns) focus_column = next;
}

const CycleCell* PageLayout::At(int row, int column) const {
  for (const CycleCell& c : cells) {
    if (c.row == row && c.column == column) return &c;
  }
  return nullptr;
}

void PageCells::set_row_height(int height) {
  // Grows the vector so it covers row_. resize fills the new entries with 0, which means the
  // grid's default height.
  if (static_cast<int>(layout_.row_heights.size()) <= row_) layout_.row_heights.resize(static_cast<size_t>(row_ + 1));
  layout_.row_heights[static_cast<size_t>(row_)] = height;
}

CycleCell PageCells::Here(CycleCellKind kind) const {
  CycleCell c;
  c.row = row_;
  c.column = column_;
  c.kind = kind;
  c.item = item_;
  return c;
}

void PageCells::Add(CycleCell cell) {
  layout_.cells.push_back(std::move(cell));
  // With 5 columns, adding at column 4 moves the cursor to 5, which wraps to column 1 of the next
  // row.
  if (++column_ >= layout_.columns) {
    column_ = 1;
    ++row_;
  }
}

void PageCells::Label(std::string text, grid::COLORREF background) {
  CycleCell c = Here(CycleCellKind::kPlain);
  c.text = std::move(text);
  c.background = background;
  Add(std::move(c));
}

void PageCells::Number(std::string text, int limit, bool editable) {
  CycleCell c = Here(CycleCellKind::kNumber);
  c.text = std::move(text);
  c.edit_limit = limit;
  c.read_only = !editable;
  // Editable cells are white; read-only cells get the page grey.
  c.background = editable ? kCycleWhite : kPageGrey;
  Add(std::move(c));
}

void PageCells::Check(bool checked) {
  CycleCell c = Here(CycleCellKind::kCheck);
  c.checked = checked;
  c.read_only = false;
  c.background = kCycleWhite;
  Add(std::move(c));
}

void PageCells::Text(std::string text, int limit, bool editable, bool left_aligned) {
  CycleCell c = Here(CycleCellKind::kText);
  c.text = std::move(text);
  c.edit_limit = limit;
  c.read_only = !editable;
  c.background = editable ? kCycleWhite : kPageGrey;
  c.left_aligned = left_aligned;
  Add(std::move(c));
}

void PageCells::Date(std::string text, bool editable, grid::COLORREF background) {
  CycleCell c = Here(CycleCellKind::kDate);
  c.text = std::move(text);
  // Dates are always limited to 6 characters.
  c.edit_limit = 6;
  c.read_only = !editable;
  c.background = editable ? background : kPageGrey;
  Add(std::move(c));
}

void PageCells::Rule(std::string name, bool editable) {
  // A rule that may not change becomes a plain read-only text cell, so it has no drop-down.
  CycleCell c = Here(editable ? CycleCellKind::kRule : CycleCellKind::kText);
  c.text = std::move(name);
  c.read_only = !editable;
  c.background = editable ? kCycleWhite : kPageGrey;
  c.left_aligned = true;
  Add(std::move(c));
}

}  // namespace veltrano::trugo
