/*
 * Runs a pen screen over one record file on three levels. At the list level, rows_ is built by
 * reading every record and keeping those the table's Lists accepts. The detail and sub-grid levels
 * work on buffer_, a copy of one record whose file index is buffered_index_. Activating a list
 * cell copies a record into buffer_ and moves level_ down; StepBack and GoToPen write buffer_ back
 * and rebuild the open row before leaving it. List edits reach the file at once, while detail and
 * sub-grid edits change only buffer_ until it is written.
 */
#include "handheld/feeding/pens/pen_screen_model.h"

#include <string>

#include "handheld/feeding/pens/pen_lookup.h"

namespace veltrano::trugo {

// A negative mode sets single-pen mode and clamps the view to 0; for example, mode -3 with pen 12
// gives view 0 with single_pen_ true.
PenScreenModel::PenScreenModel(const PenScreenTable& table, RecordFiles& files, int mode, int pen)
    : table_(table), files_(files), view_(mode < 0 ? 0 : mode), start_pen_(pen), single_pen_(mode < 0) {
  // The buffer is sized to one record of the pen file, or to 0 when the file is not open or
  // reports a negative size; ReadRecord later sizes each read from this length.
  const int64_t length = files_.IsOpen(table_.file()) ? files_.RecordSize(table_.file()) : 0;
  buffer_ = PenRecord(static_cast<size_t>(length > 0 ? length : 0));
}

int PenScreenModel::pen_count() const {
  // A closed file counts as empty so BuildList reads nothing, and a negative base count is clamped
  // to 0.
  if (!files_.IsOpen(table_.file())) return 0;
  const int32_t count = files_.BaseCount(table_.file());
  return count > 0 ? count : 0;
}

Status PenScreenModel::Open() {
  // The constructor takes mode unchecked, so a view past the table's count falls back to view 0
  // here.
  if (view_ >= table_.view_count()) view_ = 0;
  if (single_pen_) {
    // The pen is looked up by its int16 key at the table's key offset. A lookup error ends Open
    // with that status, while a pen that is not found falls through to the list.
    Result<FoundPen> found = FindPenIn(files_, table_.file(), table_.key_offset(), static_cast<int16_t>(start_pen_));
    if (!found.ok()) return found.status();
    if (found->found()) {
      // buffered_index_ makes a later WriteBuffer write back to the same record. open_row_ 1 is
      // the filter row, which pen_row maps to no pen, so RebuildRow of it does nothing.
      std::copy(found->record.begin(), found->record.end(), buffer_.bytes().begin());
      buffered_index_ = found->index;
      level_ = Level::kDetail;
      open_row_ = 1;
      return Status::Ok();
    }
    // The pen is not (or no longer) in the file: the list instead.
    single_pen_ = false;
    view_ = 0;
  }
  // The filters are reset with view_changed false, the case of a list being opened, before the
  // first build.
  table_.ResetFilters(filters_, false);
  return BuildList();
}

std::string PenScreenModel::HeaderText(int column) const {
  const std::vector<int> cols = columns();
  // An out-of-range column gives an empty label instead of indexing past the view's columns.
  if (column < 0 || column >= static_cast<int>(cols.size())) return {};
  return table_.Label(cols[static_cast<size_t>(column)]);
}

int PenScreenModel::ColumnWidth(int column) const {
  const std::vector<int> cols = columns();
  if (column < 0 || column >= static_cast<int>(cols.size())) return 0;
  return table_.field(cols[static_cast<size_t>(column)]).width;
}

std::string PenScreenModel::FilterRowText(int column) const {
  const std::vector<int> cols = columns();
  // Column 0, the pen number, has no filter cell, so the valid range starts at 1.
  if (column < 1 || column >= static_cast<int>(cols.size())) return {};
  return table_.FilterCellText(cols[static_cast<size_t>(column)], filters_);
}

const PenListRow* PenScreenModel::pen_row(int grid_row) const {
  // Grid rows 0 and 1 are the label and filter rows; for example, grid row 3 maps to rows_[1].
  const int k = grid_row - kFirstPenRow;
  if (k < 0 || k >= static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<size_t>(k)];
}

int PenScreenModel::RowOfPenAtLeast(int pen) const {
  // The scan follows list order, which is file order. With pens 3, 5, 8 and 12, pen 4 gives grid
  // row 3, and pen 99 matches nothing and gives the last row, 5.
  for (size_t k = 0; k < rows_.size(); ++k) {
    if (rows_[k].pen >= pen) return kFirstPenRow + static_cast<int>(k);
  }
  // When nothing is listed this is 1, the filter row.
  return grid_row_count() - 1;
}

int PenScreenModel::StartRow() const {
  // A start pen below 1 means no pen was given.
  if (start_pen_ < 1) return kFirstPenRow;
  return RowOfPenAtLeast(start_pen_);
}

Status PenScreenModel::ReadRecord(int index, PenRecord& record) {
  // The record is resized to the buffer's length before each read, so a short read can be measured
  // against it.
  record = PenRecord(buffer_.length());
  Result<size_t> read = files_.ReadRecord(table_.file(), index, record.bytes());
  if (!read.ok()) return read.status();
  // A read of fewer bytes than one record is reported as corruption naming the file and the index.
  if (*read != record.length()) {
    return Status::Corruption(std::string(SpecOf(table_.file()).name) + ": pen record " + std::to_string(index) +
                              " is cut short");
  }
  return Status::Ok();
}

Status PenScreenModel::WriteBuffer() {
  // An index of -1 means nothing has been read into the buffer, so nothing is written; list-only
  // sessions therefore never write here.
  if (buffered_index_ < 0) return Status::Ok();
  return files_.WriteRecord(table_.file(), buffered_index_, buffer_.bytes());
}

PenListRow PenScreenModel::MakeRow(int index, const PenRecord& record) const {
  PenListRow row;
  row.record_index = index;
  row.pen = record.I16(table_.key_offset());
  const std::vector<int> cols = columns();
  row.cells.reserve(cols.size());
  for (size_t c = 0; c < cols.size(); ++c) {
    // Column 0 is built here and not by the table's ValueCell: it is the pen number, grey and
    // read-only.
    if (c == 0) {
      PenCell pen;
      pen.text = std::to_string(row.pen);
      pen.grey = pen.read_only = true;
      pen.field = cols[0];
      row.cells.push_back(pen);
    } else {
      row.cells.push_back(table_.ValueCell(record, cols[c], false));
    }
  }
  return row;
}

Status PenScreenModel::BuildList() {
  // The list is rebuilt from scratch against the current view and filters. A failed read stops the
  // build, and rows_ keeps only the rows made so far.
  rows_.clear();
  const int count = pen_count();
  PenRecord record;
  for (int index = 0; index < count; ++index) {
    Status read = ReadRecord(index, record);
    if (!read.ok()) return read;
    if (table_.Lists(record, view_, filters_)) rows_.push_back(MakeRow(index, record));
  }
  return Status::Ok();
}

Status PenScreenModel::RebuildRow(int grid_row) {
  const PenListRow* row = pen_row(grid_row);
  // A grid row without a pen (the label row, the filter row or past the end) is not an error.
  if (row == nullptr) return Status::Ok();
  PenRecord record;
  Status read = ReadRecord(row->record_index, record);
  if (!read.ok()) return read;
  // The row is replaced in place even when the new record would fail the filters, so the row count
  // holds until the next BuildList.
  rows_[static_cast<size_t>(grid_row - kFirstPenRow)] = MakeRow(row->record_index, record);
  return Status::Ok();
}

Result<bool> PenScreenModel::ChangeView(int view) {
  // An unknown view returns false without touching the filters or the list.
  if (view < 0 || view >= table_.view_count()) return false;
  if (view == view_) return false;
  view_ = view;
  table_.ResetFilters(filters_, true);
  Status built = BuildList();
  if (!built.ok()) return built;
  return true;
}

std::optional<int> PenScreenModel::FilterField(int column) const {
  const std::vector<int> cols = columns();
  if (column < 1 || column >= static_cast<int>(cols.size())) return std::nullopt;
  const int field = cols[static_cast<size_t>(column)];
  // A field without a filter slot gives nullopt, which SetFilter treats as nothing to do.
  if (table_.field(field).filter_slot == kNoFilter) return std::nullopt;
  return field;
}

Status PenScreenModel::SetFilter(int column, std::string_view typed) {
  const std::optional<int> field = FilterField(column);
  // When the table refuses the value, the list is left as it is and Ok is returned.
  if (!field || !table_.StoreFilter(*field, typed, filters_)) return Status::Ok();
  return BuildList();
}

Result<PenAction> PenScreenModel::ActivateListCell(int grid_row, int column) {
  const PenListRow* row = pen_row(grid_row);
  const std::vector<int> cols = columns();
  // Activation works only at list level, so an open detail's or sub-grid's buffer is never
  // overwritten here.
  if (row == nullptr || level_ != Level::kList || column < 0 || column >= static_cast<int>(cols.size())) {
    return PenAction::kNothing;
  }
  // The record is read before the table decides, because Activate receives the buffer.
  Status read = ReadRecord(row->record_index, buffer_);
  if (!read.ok()) return read;
  buffered_index_ = row->record_index;
  const PenAction action = table_.Activate(buffer_, cols[static_cast<size_t>(column)], {false, grid_row, column});
  if (action == PenAction::kOpenDetail) {
    level_ = Level::kDetail;
    open_row_ = grid_row;
  } else if (action == PenAction::kOpenSubGrid) {
    level_ = Level::kSubGrid;
    sub_from_detail_ = false;
    open_row_ = grid_row;
  }
  return action;
}

namespace {

// The field of a detail cell: columns 0-1 the left pair, 2-3 the right.
int DetailField(const std::vector<PenDetailRow>& rows, int row, int column) {
  // A row outside the detail gives -1, the same value as an empty pair, and callers treat both as
  // no field.
  if (row < 0 || row >= static_cast<int>(rows.size())) return -1;
  return column < 2 ? rows[static_cast<size_t>(row)].left : rows[static_cast<size_t>(row)].right;
}

}  // namespace

PenAction PenScreenModel::ActivateDetailCell(int row, int column) {
  if (level_ != Level::kDetail) return PenAction::kNothing;
  const int field = DetailField(DetailRows(), row, column);
  if (field < 0) return PenAction::kNothing;
  // in_detail is true here; the default table answers kNothing.
  const PenAction action = table_.Activate(buffer_, field, {true, row, column});
  if (action == PenAction::kOpenSubGrid) {
    level_ = Level::kSubGrid;
    // Recording the origin lets StepBack return to the detail without writing.
    sub_from_detail_ = true;
  }
  return action;
}

Result<PenStoreResult> PenScreenModel::StoreListEdit(int grid_row, int column, std::string_view typed) {
  const PenListRow* row = pen_row(grid_row);
  const std::vector<int> cols = columns();
  // Column 0, the pen number, cannot be edited.
  if (row == nullptr || column < 1 || column >= static_cast<int>(cols.size())) return PenStoreResult{};
  const int index = row->record_index;
  // The record is read fresh into the buffer, so the edit applies to the file's current bytes.
  Status read = ReadRecord(index, buffer_);
  if (!read.ok()) return read;
  buffered_index_ = index;
  const PenStoreResult result = table_.StoreEdit(buffer_, cols[static_cast<size_t>(column)], PrepareTypedText(typed));
  // A refused edit returns without any write.
  if (!result.stored) return result;
  Status written = WriteBuffer();
  if (!written.ok()) return written;
  // The write must come before the rebuild, because RebuildRow reads the record back from the
  // file.
  Status rebuilt = RebuildRow(grid_row);
  if (!rebuilt.ok()) return rebuilt;
  return result;
}

PenStoreResult PenScreenModel::StoreDetailEdit(int row, int column, std::string_view typed) {
  // Only columns 1 and 3, the value cells of the left and right pairs, take edits; columns 0 and 2
  // are labels.
  if (level_ != Level::kDetail || (column != 1 && column != 3)) return {};
  const int field = DetailField(DetailRows(), row, column);
  if (field < 0) return {};
  // Only the buffer changes; the file gets the edit when GoToPen or StepBack writes it.
  return table_.StoreEdit(buffer_, field, PrepareTypedText(typed));
}

PenStoreResult PenScreenModel::StoreSubGridEdit(int row, int column, std::string_view typed) {
  if (level_ != Level::kSubGrid) return {};
  return table_.StoreSubGridEdit(buffer_, row, column, PrepareTypedText(typed));
}

std::vector<std::vector<PenCell>> PenScreenModel::DetailCells() const {
  std::vector<std::vector<PenCell>> out;
  for (const PenDetailRow& r : DetailRows()) {
    std::vector<PenCell> cells;
    // Each row yields label and value for the left pair, then for the right. An absent field still
    // adds two grey empty cells, so every row is four cells wide.
    for (const int field : {r.left, r.right}) {
      PenCell label;
      label.grey = label.read_only = true;
      if (field < 0) {
        cells.push_back(label);
        cells.push_back(label);
        continue;
      }
      label.text = table_.Label(field);
      cells.push_back(label);
      cells.push_back(table_.ValueCell(buffer_, field, true));
    }
    out.push_back(std::move(cells));
  }
  return out;
}

Result<std::optional<int>> PenScreenModel::GoToPen(int grid_row, int step) {
  // Stepping is disabled while the sub-grid is open.
  if (level_ == Level::kSubGrid) return std::optional<int>();
  const int target = grid_row + step;
  // Both rows must be pen rows, so stepping up from the first pen or down from the last returns
  // nullopt.
  if (pen_row(grid_row) == nullptr || pen_row(target) == nullptr) return std::optional<int>();
  if (level_ == Level::kDetail) {
    // For example, from grid row 2 with step +1, pen 3 is written and its row rebuilt, then record
    // 1 (pen 5) is buffered.
    Status written = WriteBuffer();
    if (!written.ok()) return written;
    Status rebuilt = RebuildRow(open_row_);
    if (!rebuilt.ok()) return rebuilt;
    const int index = pen_row(target)->record_index;
    Status read = ReadRecord(index, buffer_);
    if (!read.ok()) return read;
    buffered_index_ = index;
    open_row_ = target;
  }
  // At list level only the target row is returned; nothing is read or written.
  return std::optional<int>(target);
}

Result<PenScreenModel::StepBackResult> PenScreenModel::StepBack() {
  switch (level_) {
    case Level::kSubGrid:
      // A sub-grid opened from the detail returns to the detail with the buffer still unwritten.
      if (sub_from_detail_) {
        level_ = Level::kDetail;
      } else {
        Status written = WriteBuffer();
        if (!written.ok()) return written;
        Status rebuilt = RebuildRow(open_row_);
        if (!rebuilt.ok()) return rebuilt;
        level_ = Level::kList;
        open_row_ = 0;
      }
      return StepBackResult::kSubGridClosed;
    case Level::kDetail: {
      // The buffer is written first even in single-pen mode, where the screen then closes with no
      // list row to rebuild.
      Status written = WriteBuffer();
      if (!written.ok()) return written;
      if (single_pen_) return StepBackResult::kCloseScreen;
      Status rebuilt = RebuildRow(open_row_);
      if (!rebuilt.ok()) return rebuilt;
      level_ = Level::kList;
      open_row_ = 0;
      return StepBackResult::kDetailClosed;
    }
    case Level::kList:
      return StepBackResult::kCloseScreen;
  }
  // This is reached only by a level_ value outside the enum.
  return StepBackResult::kNothing;
}

}  // namespace veltrano::trugo
