// A table of the print control: its column format, header row and body rows
// as the script gives them, and the cell settings made through TableCell.
// Format: columns separated by "|", each an optional alignment mark ("<"
// left, ">" right, "^" centre, "=" justified) and an optional width in
// twips or with a unit ("2.5cm", "20mm", "1in", "72pt"); a column without
// width shares the room left between the margins. Header and rows: cells
// separated by "|"; body rows separated by line feeds (and, in a Table
// text, by ";").
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "transfer/print_document.h"
#include "transfer/report_limits.h"

namespace veltrano::transfer {

struct TableColumn {
  int32_t align = 0;  // the Alignment codes of the print control
  std::optional<double> width;
};

struct CellFormat {
  std::optional<ColorRef> back;
  ColorRef fore = kBlack;
  bool bold = false;
  std::optional<int32_t> align;
  std::optional<double> font_size;
};

// TableCell settings.
enum TableCellSetting : int32_t {
  kCellBackColor = 1,
  kCellForeColor = 2,
  kCellBold = 3,
  kCellAlign = 4,
  kCellColWidth = 5,
  kCellRowHeight = 6,
  kCellFontSize = 7,
};

// Cell formats are kept only for rows that TableCell formatted, so a table
// of many empty cells costs little; a table past the limits' number of cells
// (rows, the header row included, times columns) or of characters throws
// ReportLimitError.
class ReportTable {
 public:
  // Throws PrintControlError for a column whose width is not a number.
  ReportTable(const QString& format, const QString& header, const ReportLimits& limits = {});

  // Adds the rows of `body`; `semicolon_rows` lets ";" end a row too.
  void AppendBody(const QString& body, bool semicolon_rows);

  int columns() const { return static_cast<int>(columns_.size()); }
  // Row 0 is the header row (present or not), rows 1.. the body.
  int rows() const { return static_cast<int>(cells_.size()); }
  bool has_header() const { return has_header_; }
  const TableColumn& column(int col) const { return columns_[col]; }
  // Cell text; columns and rows counted from 0 here.
  const QString& cell(int row, int col) const;
  const CellFormat& format(int row, int col) const;
  double min_height(int row) const { return min_height_[row]; }

  // Applies a TableCell setting to rows row1..row2 and columns col1..col2
  // (columns counted from 1; a second bound below the first means the first
  // alone). Throws PrintControlError for an unknown setting or cells
  // outside the table.
  void Set(int32_t setting, int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t value);

 private:
  void AddRow(QStringList cells);
  void GrowColumns(int count);
  void CheckSize() const;

  size_t max_cells_;
  size_t max_chars_;
  size_t chars_ = 0;
  std::vector<TableColumn> columns_;
  bool has_header_ = false;
  bool auto_columns_ = false;
  std::vector<QStringList> cells_;
  // Per row: empty until TableCell formats a cell of it.
  std::vector<std::vector<CellFormat>> formats_;
  std::vector<double> min_height_;
};

// The width of one format column in twips, nullopt for an empty width.
// Throws PrintControlError when it is not a number with a known unit.
std::optional<double> ParseColumnWidth(const QString& text);

}  // namespace veltrano::transfer
