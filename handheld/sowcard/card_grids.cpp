/*
 * Writes laid-out cells into the grid control. Each fill switches drawing off, then resizes the
 * grid and sets its fixed rows and columns, widths and heights. Every cell then goes through
 * PutCell, which fits the cell type, text, state, colour, alignment and edit limit. Drawing is
 * switched back on and the focus is moved last. The editor grid is set up once and refilled by
 * FillEditorGrid; the statistics grid gets its labels once and its values from FillStatistics.
 */
#include "handheld/sowcard/card_grids.h"

#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridCellCombo.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/sowcard/card_screen_shared.h"

namespace veltrano::trugo {

namespace {

using card_screen::kEditorValueColumn;

constexpr int kStatisticsRows = 5;
constexpr int kStatisticsColumns = 4;
// The four widths add up to 236 pixels: 94 + 34 + 74 + 34.
constexpr int kStatisticsWidths[kStatisticsColumns] = {94, 34, 74, 34};
constexpr int kStatisticsRowHeight = 16;
constexpr int kStatisticsLabelTable = 5;
constexpr grid::COLORREF kLabelGrey = grid::Rgb(0xBF, 0xBF, 0xBF);
constexpr grid::COLORREF kLabelWhite = grid::Rgb(0xFF, 0xFF, 0xFF);
constexpr int kEditorLabelWidth = 60;
constexpr int kEditorValueWidth = 110;

// A cell that has its type already keeps it (an open list stays open).
void PutCell(grid::CGridCtrl& grid, const CycleCell& cell, const std::vector<std::string>& choices = {}) {
  if (cell.kind == CycleCellKind::kRule) {
    if (dynamic_cast<grid::CGridCellCombo*>(grid.GetCell(cell.row, cell.column)) == nullptr) {
      grid.SetCellType(cell.row, cell.column, grid::CGridCellCombo::kClass);
    }
    // The cell is fetched again because SetCellType may have put a new cell object in its place;
    // the null check covers a cell whose type did not change.
    auto* combo = dynamic_cast<grid::CGridCellCombo*>(grid.GetCell(cell.row, cell.column));
    if (combo != nullptr) {
      // Only a rule of the list can be chosen; nothing can be typed.
      combo->SetComboStyle(grid::CBS_DROPDOWNLIST);
      combo->SetChoices(choices);
    }
  }
  if (cell.kind == CycleCellKind::kCheck) {
    if (dynamic_cast<grid::CGridCellCheck*>(grid.GetCell(cell.row, cell.column)) == nullptr) {
      grid.SetCellType(cell.row, cell.column, grid::CGridCellCheck::kClass);
    }
    auto* box = dynamic_cast<grid::CGridCellCheck*>(grid.GetCell(cell.row, cell.column));
    if (box != nullptr) box->SetCheck(cell.checked ? 1 : 0, false);
  }
  grid::GridItem item;
  item.row = cell.row;
  item.col = cell.column;
  // The mask names every field filled in below, so a single SetCellFromItem call writes all six of
  // them.
  item.mask = grid::mask::kText | grid::mask::kData | grid::mask::kState | grid::mask::kBackColour |
              grid::mask::kFormat | grid::mask::kEditLimit;
  // A check cell shows only its box, so any text it had is cleared.
  item.text = cell.kind == CycleCellKind::kCheck ? std::string() : cell.text;
  item.data = cell.item;
  item.state = cell.read_only ? grid::state::kReadOnly : 0;
  item.backColour = cell.background;
  item.format = (cell.left_aligned ? grid::fmt::kLeft : grid::fmt::kRight) | grid::fmt::kVCenter | grid::fmt::kSingleLine;
  // Check and date cells are centred whatever left_aligned says; other cells go left or right by
  // that flag.
  if (cell.kind == CycleCellKind::kCheck || cell.kind == CycleCellKind::kDate) item.format = grid::fmt::kCenter | grid::fmt::kVCenter | grid::fmt::kSingleLine;
  // editLimit is a 16-bit field, so the limit is narrowed to fit it.
  item.editLimit = static_cast<int16_t>(cell.edit_limit);
  grid.SetCellFromItem(&item);
}

}  // namespace

void FillCycleGrid(grid::CGridCtrl& grid, const CycleGridLayout& layout, bool scroll) {
  grid.SetRedraw(false);
  // The rows of an earlier sow go with their cells (check cells among them).
  grid.SetRowCount(1);
  grid.SetColumnCount(cycle_col::kCount);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  // At least one row, the fixed header, stays even when the layout has no rows.
  grid.SetRowCount(std::max(layout.rows, 1));
  for (int col = 0; col < cycle_col::kCount; ++col) {
    grid.SetCellText(0, col, layout.heads[static_cast<size_t>(col)]);
    grid.SetColumnWidth(col, layout.widths[static_cast<size_t>(col)]);
  }
  for (const CycleCell& cell : layout.cells) {
    // Cells outside the grid's current rows and columns are dropped without being written.
    if (grid.IsCellInGrid(cell.row, cell.column)) PutCell(grid, cell);
  }
  grid.SetRowHeight(0, kCycleHeaderHeight);
  // Heights are set after the cells; row 0 takes the header height and every other row the cycle
  // row height.
  for (int row = 1; row < grid.GetRowCount(); ++row) grid.SetRowHeight(row, kCycleRowHeight);
  grid.SetRedraw(true, true);
  // Scrolling needs a data row below the header and a scroll cell inside the grid; otherwise the
  // focus is left where it was.
  if (scroll && grid.GetRowCount() > 1 && grid.IsCellInGrid(layout.scroll_row, layout.scroll_column)) {
    grid.EnsureVisible(layout.scroll_row, layout.scroll_column);
    grid.SetFocusCell(layout.scroll_row, layout.scroll_column);
  }
}

void FillPageGrid(grid::CGridCtrl& grid, const PageLayout& layout) {
  grid.SetRedraw(false);
  // Shrinking to zero rows first drops every earlier cell, so no cell type from the previous page
  // carries over.
  grid.SetRowCount(0);
  grid.SetColumnCount(layout.columns);
  grid.SetRowCount(std::max(layout.rows, 0));
  // Fixed rows are capped at the row count; for example, 2 fixed rows over a 1-row layout gives 1.
  grid.SetFixedRowCount(std::min(layout.fixed_rows, layout.rows));
  grid.SetFixedColumnCount(layout.fixed_columns);
  // Columns beyond the end of layout.widths keep whatever width they already had.
  for (int col = 0; col < layout.columns && col < static_cast<int>(layout.widths.size()); ++col) {
    grid.SetColumnWidth(col, layout.widths[static_cast<size_t>(col)]);
  }
  for (int row = 0; row < grid.GetRowCount(); ++row) {
    const int height = row < static_cast<int>(layout.row_heights.size()) ? layout.row_heights[static_cast<size_t>(row)] : 0;
    // A missing or non-positive height falls back to a default: row 0 takes the header height when
    // there are fixed rows, and every other row takes the cycle row height.
    grid.SetRowHeight(row, height > 0 ? height : (row == 0 && layout.fixed_rows > 0 ? kCycleHeaderHeight : kCycleRowHeight));
  }
  for (const CycleCell& cell : layout.cells) {
    if (!grid.IsCellInGrid(cell.row, cell.column)) continue;
    // Fixed cells take text only, with no type, state or colour.
    if (cell.row < layout.fixed_rows || cell.column < layout.fixed_columns) {
      grid.SetCellText(cell.row, cell.column, cell.text);
      continue;
    }
    // Every data cell is offered the layout's rule names, though only rule cells use them.
    PutCell(grid, cell, layout.rule_names);
  }
  grid.SetRedraw(true, true);
  if (grid.IsCellInGrid(layout.focus_row, layout.focus_column)) {
    grid.EnsureVisible(layout.focus_row, layout.focus_column);
    grid.SetFocusCell(layout.focus_row, layout.focus_column);
  }
}

void SetUpEditorGrid(grid::CGridCtrl& grid, const std::vector<EditorRow>& rows) {
  grid.SetRedraw(false);
  // The cells of the kind shown before (check and list cells) go.
  grid.SetRowCount(0);
  grid.SetColumnCount(2);
  grid.SetRowCount(static_cast<int>(rows.size()));
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.SetColumnWidth(0, kEditorLabelWidth);
  grid.SetColumnWidth(kEditorValueColumn, kEditorValueWidth);
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    // Heights follow each row's position in the vector, while FillEditorGrid places each row by
    // its own row field.
    grid.SetRowHeight(row, rows[static_cast<size_t>(row)].height);
  }
  grid.SetRedraw(true, true);
  // The cells are written after drawing is back on; FillEditorGrid turns drawing off and on again
  // by itself.
  FillEditorGrid(grid, rows);
}

void FillEditorGrid(grid::CGridCtrl& grid, const std::vector<EditorRow>& rows) {
  grid.SetRedraw(false);
  for (const EditorRow& r : rows) {
    if (!grid.IsCellInGrid(r.row, kEditorValueColumn)) continue;
    grid.SetCellText(r.row, 0, r.label);
    // The title row shows its value as plain text, with no cell type, state or colour.
    if (r.row == kEditorTitleRow) {
      grid.SetCellText(r.row, kEditorValueColumn, r.value);
      continue;
    }
    CycleCell cell;
    cell.row = r.row;
    cell.column = kEditorValueColumn;
    // A rule row that cannot be edited becomes a text cell, so no drop-down opens on it; a check
    // row stays a check cell either way.
    cell.kind = r.type == EditorType::kCheck                 ? CycleCellKind::kCheck
                : r.type == EditorType::kRule && r.editable ? CycleCellKind::kRule
                                                            : CycleCellKind::kText;
    cell.text = r.value;
    cell.edit_limit = r.limit;
    cell.read_only = !r.editable;
    cell.background = r.editable ? kLabelWhite : kCycleGrey;
    cell.left_aligned = true;
    cell.checked = r.checked;
    // The cell's item data holds the editor row number.
    cell.item = r.row;
    PutCell(grid, cell, r.choices);
  }
  grid.SetRedraw(true, true);
}

void UpdatePigletCell(grid::CGridCtrl& grid, const CycleGridLayout& layout, int piglets) {
  if (!grid.IsCellInGrid(layout.piglet_row, layout.piglet_column)) return;
  // Zero piglets leave the cell empty instead of showing 0.
  grid.SetCellText(layout.piglet_row, layout.piglet_column, piglets == 0 ? std::string() : std::to_string(piglets));
  // Only this one cell is redrawn, not the whole grid.
  grid.RedrawCell(layout.piglet_row, layout.piglet_column);
}

void SetUpStatisticsGrid(grid::CGridCtrl& grid) {
  grid.SetDefaultCellMargin(0);
  grid.SetRowCount(kStatisticsRows);
  grid.SetColumnCount(kStatisticsColumns);
  grid.SetFixedRowCount(0);
  grid.SetFixedColumnCount(0);
  for (int col = 0; col < kStatisticsColumns; ++col) grid.SetColumnWidth(col, kStatisticsWidths[col]);
  for (int row = 0; row < kStatisticsRows; ++row) {
    grid.SetRowHeight(row, kStatisticsRowHeight);
    for (int col = 0; col < kStatisticsColumns; ++col) {
      // The read-only bit is added to each cell's existing state, and any other state bits are
      // kept.
      grid.SetCellState(row, col, grid.GetCellState(row, col) | grid::state::kReadOnly);
    }
    for (int half = 0; half < 2; ++half) {
      const int col = half * 2;
      // Column 0 takes label rows 0-4 of the table and column 2 takes rows 5-9; for example, row 2
      // of column 2 shows table row 7.
      grid.SetCellText(row, col, std::string(TableText(kStatisticsLabelTable, row + half * kStatisticsRows)));
      // The heading "STATISTIK:" stands apart on white.
      if (row == 0 && col == 0) {
        grid.SetCellBackColour(row, col, kLabelWhite);
        continue;
      }
      grid.SetCellBackColour(row, col, kLabelGrey);
      grid.SetCellFormat(row, col, grid::fmt::kRight | grid::fmt::kVCenter | grid::fmt::kSingleLine);
    }
  }
}

void FillStatistics(grid::CGridCtrl& grid, const StatisticsTexts& values) {
  for (int row = 0; row < kStatisticsRows; ++row) {
    for (int half = 0; half < 2; ++half) {
      // values[row][0] goes to column 1 and values[row][1] to column 3.
      grid.SetCellText(row, half * 2 + 1, values[static_cast<size_t>(row)][static_cast<size_t>(half)]);
      grid.SetCellFormat(row, half * 2 + 1, grid::fmt::kRight | grid::fmt::kVCenter | grid::fmt::kSingleLine);
    }
  }
  // The grid is invalidated once, after all ten value cells are written.
  grid.InvalidateGrid();
}

}  // namespace veltrano::trugo
