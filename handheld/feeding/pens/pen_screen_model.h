// The rules every pen screen shares, without a window: the list of pens
// with its header and filter rows, the view and filters, the detail of one
// pen and the maker's sub-grid, single-pen mode, storing edits, stepping to
// the previous or next pen and stepping back a level. The dialog shows what
// this model holds and hands it the grid's notifications; the maker's
// PenScreenTable says what differs per feeding system.
//
// Grid rows of the overview: 0 the labels, 1 the filter values, 2.. the
// listed pens (pen_row(k) is grid row k + 2).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/feeding/common/record_files.h"
#include "handheld/feeding/pens/pen_screen_table.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

inline constexpr int kFirstPenRow = 2;

struct PenListRow {
  int record_index = 0;
  int pen = 0;
  std::vector<PenCell> cells;  // one per column; cells[0] is the pen number
};

class PenScreenModel {
 public:
  enum class Level { kList, kDetail, kSubGrid };
  enum class StepBackResult { kNothing, kSubGridClosed, kDetailClosed, kCloseScreen };

  // `mode` and `pen` are PenScreenMode and PenScreenPen: a negative mode
  // opens the one pen `pen`, else the list in view `mode`.
  // REQUIRES: `table` and `files` outlive the model.
  PenScreenModel(const PenScreenTable& table, RecordFiles& files, int mode, int pen);

  // Opens the screen: single-pen mode reads the pen and opens its detail; a
  // pen that is not in the file (or single-pen mode without a file) falls
  // back to the list in view 0, so no record is ever written at an index
  // that was not read. List mode resets the filters and builds the list.
  Status Open();

  const PenScreenTable& table() const { return table_; }
  bool single_pen() const { return single_pen_; }
  int view() const { return view_; }
  Level level() const { return level_; }
  bool sub_grid_from_detail() const { return sub_from_detail_; }
  int pen_count() const;
  const PenFilters& filters() const { return filters_; }

  // --- The overview -------------------------------------------------------
  std::vector<int> columns() const { return table_.Columns(view_); }
  std::string HeaderText(int column) const;
  int ColumnWidth(int column) const;
  std::string FilterRowText(int column) const;
  const std::vector<PenListRow>& rows() const { return rows_; }
  int grid_row_count() const { return kFirstPenRow + static_cast<int>(rows_.size()); }
  const PenListRow* pen_row(int grid_row) const;
  // The first pen row whose pen is at least `pen`, else the last row (the
  // filter row when nothing is listed).
  int RowOfPenAtLeast(int pen) const;
  // The focus row when the list opens: row 2 without a pen, else as above.
  int StartRow() const;

  Status BuildList();
  // Rebuilds the cells of one listed pen from its record in the file.
  Status RebuildRow(int grid_row);
  // A new view resets the filters and rebuilds the list; the same view
  // changes nothing. False when the view is unknown.
  Result<bool> ChangeView(int view);
  // The field of the column when it carries a filter.
  std::optional<int> FilterField(int column) const;
  // Stores a typed filter value and rebuilds the list.
  Status SetFilter(int column, std::string_view typed);

  // --- Activation --------------------------------------------------------
  // An overview cell of a pen row: reads the pen's record into the buffer
  // and opens what the table says (the detail, the sub-grid, ...).
  Result<PenAction> ActivateListCell(int grid_row, int column);
  PenAction ActivateDetailCell(int row, int column);

  // --- Edits -------------------------------------------------------------
  // An accepted overview edit: the record is read, changed and written at
  // once. The result says whether the row must be shown again (it always
  // is rebuilt here).
  Result<PenStoreResult> StoreListEdit(int grid_row, int column, std::string_view typed);
  // An accepted detail or sub-grid edit: the buffer only.
  PenStoreResult StoreDetailEdit(int row, int column, std::string_view typed);
  PenStoreResult StoreSubGridEdit(int row, int column, std::string_view typed);

  // --- The buffered pen --------------------------------------------------
  const PenRecord& buffer() const { return buffer_; }
  int buffered_index() const { return buffered_index_; }
  // The overview row whose detail or sub-grid is open (0: none).
  int open_row() const { return open_row_; }
  std::vector<PenDetailRow> DetailRows() const { return table_.DetailRows(buffer_); }
  // The detail as rows of four cells: label, value, label, value.
  std::vector<std::vector<PenCell>> DetailCells() const;
  std::vector<std::vector<PenCell>> SubGridCells() const { return table_.SubGridCells(buffer_); }

  // --- Navigation --------------------------------------------------------
  // The overview row `step` rows on (-1 previous, +1 next) from `grid_row`,
  // kept within the pen rows; nullopt when it does not move. With the detail
  // open, the buffered pen is written and the new pen read.
  Result<std::optional<int>> GoToPen(int grid_row, int step);
  // The OK handler's step back one level; a buffered pen is written when it
  // leaves the buffer.
  Result<StepBackResult> StepBack();

 private:
  Status ReadRecord(int index, PenRecord& record);
  Status WriteBuffer();
  PenListRow MakeRow(int index, const PenRecord& record) const;

  const PenScreenTable& table_;
  RecordFiles& files_;
  int view_;
  int start_pen_;
  bool single_pen_;
  Level level_ = Level::kList;
  bool sub_from_detail_ = false;
  PenFilters filters_;
  std::vector<PenListRow> rows_;
  PenRecord buffer_;
  int buffered_index_ = -1;
  int open_row_ = 0;
};

}  // namespace veltrano::trugo
