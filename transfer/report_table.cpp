/*
 * Builds a report table from a column format, an optional header and body rows, then applies cell
 * settings to ranges of it. Each "|"-separated column spec gives alignment marks and a width. A
 * blank format instead lets each added row widen the table. Row 0 always exists and holds the
 * header or nothing. Every row goes through AddRow, which keeps cells_, formats_ and min_height_
 * the same length and checks the size limits. Set validates its ranges against the current size,
 * so it only reaches rows already added.
 */
#include "transfer/report_table.h"

#include <QRegularExpression>

#include <algorithm>

#include "transfer/print_control.h"
#include "transfer/report_numbers.h"

namespace veltrano::transfer {
namespace {

const QString& Empty() {
  static const QString kEmpty;
  return kEmpty;
}

// Throws PrintControlError, so each caller stops at the failing check.
void Fail(const QString& message) { throw PrintControlError(message.toStdString()); }

}  // namespace

// Returns a width in twips: "2,5 cm" gives 2.5 x kTwipsPerCm, "1 in" gives 1440, and a bare number
// or "tw" stays as it is. Blank text gives nullopt. A sign or an exponent fails the pattern and
// throws.
std::optional<double> ParseColumnWidth(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  static const QRegularExpression kWidth(QStringLiteral("^([0-9]+(?:[.,][0-9]+)?)\\s*(cm|mm|in|pt|tw)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = kWidth.match(trimmed);
  if (!match.hasMatch()) Fail(QStringLiteral("Invalid table column width \"%1\"").arg(trimmed));
  QString number = match.captured(1);
  number.replace(u',', u'.');
  const double value = number.toDouble();
  const QString unit = match.captured(2).toLower();
  if (unit == u"cm") return value * kTwipsPerCm;
  if (unit == u"mm") return value * kTwipsPerCm / 10;
  if (unit == u"in") return value * 1440;
  if (unit == u"pt") return value * kTwipsPerPoint;
  return value;
}

ReportTable::ReportTable(const QString& format, const QString& header, const ReportLimits& limits)
    : max_cells_(limits.table_cells), max_chars_(limits.text_chars) {
  if (!format.trimmed().isEmpty()) {
    for (QString spec : format.split(u'|')) {
      spec = spec.trimmed();
      TableColumn column;
      // Several marks may lead the spec and the last one wins, so "<>2cm" is right-aligned with a
      // 2 cm width.
      while (!spec.isEmpty() && QStringLiteral("<>^=").contains(spec.front())) {
        const QChar mark = spec.front();
        column.align = mark == u'>' ? kAlignRight : mark == u'^' ? kAlignCentre : mark == u'=' ? kAlignJustify : kAlignLeft;
        spec.remove(0, 1);
      }
      column.width = ParseColumnWidth(spec);
      columns_.push_back(column);
    }
  } else {
    auto_columns_ = true;
  }
  has_header_ = !header.isEmpty();
  // Row 0 is added even without a header, as an empty list, so body rows start at index 1 either
  // way. has_header_ records whether row 0 counts.
  AddRow(has_header_ ? header.split(u'|') : QStringList());
}

void ReportTable::GrowColumns(int count) {
  // Only grows; added columns take TableColumn defaults.
  if (count > columns()) columns_.resize(count);
}

void ReportTable::CheckSize() const {
  // The product is taken in size_t, so rows x columns cannot overflow int. Checked after every
  // row, the limit stops the table at the first row that passes it.
  if (static_cast<size_t>(rows()) * static_cast<size_t>(columns()) > max_cells_) {
    throw ReportLimitError("the table has more than " + std::to_string(max_cells_) + " cells");
  }
  if (chars_ > max_chars_) {
    throw ReportLimitError("the table holds more than " + std::to_string(max_chars_) + " characters");
  }
}

void ReportTable::AddRow(QStringList cells) {
  if (auto_columns_) GrowColumns(static_cast<int>(cells.size()));
  // Characters are counted as QString units (UTF-16 code units), not bytes.
  for (const QString& cell : cells) chars_ += static_cast<size_t>(cell.size());
  cells_.push_back(std::move(cells));
  // Each row starts with no formats. Set grows them on demand, and format() returns a plain
  // default for cells never set.
  formats_.emplace_back();
  min_height_.push_back(0);
  CheckSize();
}

void ReportTable::AppendBody(const QString& body, bool semicolon_rows) {
  // An empty body adds no row, but "\n" adds two rows of one empty cell each.
  if (body.isEmpty()) return;
  // "\r\n" comes first in the pattern, so a CRLF pair ends one row instead of two. With
  // semicolon_rows, ";" also ends a row.
  static const QRegularExpression kRows(QStringLiteral("\r\n|\n|\r"));
  static const QRegularExpression kRowsOrSemicolons(QStringLiteral("\r\n|\n|\r|;"));
  for (const QString& row : body.split(semicolon_rows ? kRowsOrSemicolons : kRows)) AddRow(row.split(u'|'));
}

const QString& ReportTable::cell(int row, int col) const {
  const QStringList& cells = cells_[row];
  // Cells past a row's own length read as a shared empty string, so short rows need no padding.
  return col < cells.size() ? cells[col] : Empty();
}

const CellFormat& ReportTable::format(int row, int col) const {
  static const CellFormat kPlain;
  const std::vector<CellFormat>& formats = formats_[row];
  return static_cast<size_t>(col) < formats.size() ? formats[col] : kPlain;
}

void ReportTable::Set(int32_t setting, int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t value) {
  if (setting < kCellBackColor || setting > kCellFontSize) Fail(QStringLiteral("Unknown table cell setting %1").arg(setting));
  // A reversed end collapses to its start: row2 < row1 addresses row1 alone.
  if (row2 < row1) row2 = row1;
  if (col2 < col1) col2 = col1;
  // A column width ignores the rows given, and a row height ignores the columns given.
  const bool rows_matter = setting != kCellColWidth;
  const bool cols_matter = setting != kCellRowHeight;
  // Without a header, row 0 is only the empty placeholder and cannot be set.
  const int first_row = has_header_ ? 0 : 1;
  if (rows_matter && (row1 < first_row || row2 >= rows())) {
    Fail(QStringLiteral("Table rows %1 to %2 are outside the table").arg(row1).arg(row2));
  }
  if (cols_matter && (col1 < 1 || col2 > columns())) {
    Fail(QStringLiteral("Table columns %1 to %2 are outside the table").arg(col1).arg(col2));
  }
  if (setting == kCellColWidth) {
    // Columns are 1-based (column c is stored at c - 1). Negative values become 0.
    for (int c = col1; c <= col2; ++c) columns_[c - 1].width = std::max<int32_t>(value, 0);
    return;
  }
  if (setting == kCellRowHeight) {
    for (int r = row1; r <= row2; ++r) min_height_[r] = std::max<int32_t>(value, 0);
    return;
  }
  // The size is checked before any cell changes, so a bad value leaves the table untouched.
  if (setting == kCellFontSize && (value <= 0 || value > kMaxFontSize)) {
    Fail(QStringLiteral("Invalid table cell font size %1").arg(value));
  }
  for (int r = row1; r <= row2; ++r) {
    std::vector<CellFormat>& formats = formats_[r];
    // Grows only to col2 so that index col2 - 1 exists. It never shrinks, so formats already set
    // to the right are kept.
    if (formats.size() < static_cast<size_t>(col2)) formats.resize(col2);
    for (int c = col1; c <= col2; ++c) {
      CellFormat& cell = formats[c - 1];
      switch (setting) {
        case kCellBackColor: cell.back = static_cast<ColorRef>(value); break;
        case kCellForeColor: cell.fore = static_cast<ColorRef>(value); break;
        case kCellBold: cell.bold = value != 0; break;
        case kCellAlign: cell.align = value; break;
        case kCellFontSize: cell.font_size = value; break;
        default: break;
      }
    }
  }
}

}  // namespace veltrano::transfer
