#include "handheld/grid/GridTextFit.h"

#include <QFontMetrics>
#include <algorithm>

#include "handheld/grid/GridCtrl.h"
#include "handheld/grid/GridText.h"

namespace veltrano::trugo::grid {

namespace {

// Room enough for any number of wrapped lines; the height is compared after.
constexpr int kUnlimitedHeight = 100000;

std::string Room(const GridRect& r) { return "room " + std::to_string(r.Width()) + " x " + std::to_string(r.Height()) + " px"; }

}  // namespace

std::optional<std::string> CellTextProblem(const CGridCtrl& grid, int32_t row, int32_t col) {
  if (row < 0 || col < 0 || row >= grid.GetRowCount() || col >= grid.GetColumnCount()) return std::nullopt;
  const CGridCellBase* cell = grid.GetCell(row, col);
  if (cell == nullptr) return std::nullopt;
  QString text = ToDisplayText(cell->GetTextValue());
  if (text.isEmpty()) return std::nullopt;
  // The cell as DrawGrid hands it over (right and bottom are its last
  // pixels), with the focus frame on a cell that can take the focus: its
  // text shows whole while the user is on it too.
  const GridRect room =
      cell->TextRect({0, 0, grid.GetColumnWidth(col) - 1, grid.GetRowHeight(row) - 1}, !cell->IsFixedCell());
  QFont font = grid.GridFont();
  cell->GetFontHandle(&font);
  const QFontMetrics metrics(font);
  const uint32_t format = cell->GetTextFormat();
  const bool single_line = (format & fmt::kSingleLine) != 0;
  const bool wraps = !single_line && (format & fmt::kWordBreak) != 0;
  if (single_line) text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  const int flags = wraps ? Qt::TextWordWrap : 0;
  const QRect need = metrics.boundingRect(QRect(0, 0, std::max(room.Width(), 1), kUnlimitedHeight), flags, text);
  if (need.width() > room.Width()) {
    return std::string(wraps ? "its longest word needs " : "needs ") + std::to_string(need.width()) + " px across, " + Room(room);
  }
  if (wraps && need.height() > room.Height()) {
    return "needs " + std::to_string(need.height() / metrics.lineSpacing()) + " lines, " + std::to_string(need.height()) +
           " px down, " + Room(room);
  }
  return std::nullopt;
}

namespace {

// The faults of the cells of shown rows and columns that `checked` picks.
template <class Picks>
std::vector<CellTextFault> CheckCells(const CGridCtrl& grid, Picks checked) {
  std::vector<CellTextFault> faults;
  for (int32_t row = 0; row < grid.GetRowCount(); ++row) {
    for (int32_t col = 0; col < grid.GetColumnCount(); ++col) {
      if (!checked(row, col)) continue;
      // Hidden rows and columns (height or width 0) show nothing.
      if (grid.GetRowHeight(row) <= 0 || grid.GetColumnWidth(col) <= 0) continue;
      if (auto problem = CellTextProblem(grid, row, col)) {
        faults.push_back({row, col, ToDisplayText(grid.GetCellText(row, col)).toStdString(), *problem});
      }
    }
  }
  return faults;
}

}  // namespace

std::vector<CellTextFault> CheckLabelTexts(const CGridCtrl& grid, const std::vector<int32_t>& label_columns) {
  return CheckCells(grid, [&](int32_t row, int32_t col) {
    return row < grid.GetFixedRowCount() || col < grid.GetFixedColumnCount() ||
           std::find(label_columns.begin(), label_columns.end(), col) != label_columns.end();
  });
}

std::vector<CellTextFault> CheckShownTexts(const CGridCtrl& grid) {
  return CheckCells(grid, [](int32_t, int32_t) { return true; });
}

std::optional<std::string> ColumnsFitProblem(const CGridCtrl& grid) {
  const int32_t shown = grid.GetClientRect().Width();
  const int32_t total = grid.GetTotalWidth();
  if (total <= shown) return std::nullopt;
  return "its columns need " + std::to_string(total) + " px across, the grid shows " + std::to_string(shown) + " px";
}

}  // namespace veltrano::trugo::grid
