// The layout check of what screens draw into their grids: every cell of
// every shown row and column (headings, labels and the values the screen
// filled in) measured in the cell's font at its column's width, the lists
// that show all their columns at once inside their window, and the sideways
// scroll bar of the others when their columns pass the window. A fault
// names the screen, the grid, the cell and the language.
#pragma once

#include <QFontInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QStyle>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "handheld/grid/GridCtrl.h"
#include "handheld/grid/GridTextFit.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_font.h"

namespace veltrano::trugo {

// One grid of an open screen and what of it is checked.
struct ShownGrid {
  std::string name;
  grid::CGridCtrl* grid;
  bool fits_window = false;  // all columns side by side in the window (else scrolled sideways)
};

// A screen opened in the current language, with the grids it draws.
struct OpenScreen {
  std::unique_ptr<ui::Dialog> dialog;
  std::vector<ShownGrid> grids;
};

struct DrawnTextFault {
  std::string screen;
  std::string grid;
  int32_t row;
  int32_t col;
  std::string language;
  std::string text;
  std::string problem;
};

inline std::string Listing(const std::vector<DrawnTextFault>& faults) {
  std::ostringstream out;
  for (const DrawnTextFault& f : faults) {
    out << f.screen << ", " << f.grid;
    if (f.row >= 0) out << " cell (" << f.row << ", " << f.col << ")";
    out << ", " << f.language;
    if (!f.text.empty()) out << ": \"" << f.text << "\"";
    out << ": " << f.problem << "\n";
  }
  return out.str();
}

// What the grids of `open` draw, in language `code`: every text cut and
// every list too wide for its window goes to `faults`. Returns the cells
// checked.
inline int CheckDrawnTexts(const std::string& screen, const OpenScreen& open, const std::string& code,
                           std::vector<DrawnTextFault>& faults) {
  int cells = 0;
  for (const ShownGrid& shown : open.grids) {
    if (shown.grid->isHidden()) continue;
    // The widths were laid out for the dialog face, which the grids fall
    // back to; a machine with the device's own face would measure another.
    const QString face = QFontInfo(shown.grid->GridFont()).family();
    if (face != QString::fromLatin1(ui::kDialogFontFamily)) {
      faults.push_back({screen, shown.name, -1, -1, code, face.toStdString(), "the grid draws in another face than the dialog face"});
      continue;
    }
    cells += shown.grid->GetRowCount() * shown.grid->GetColumnCount();
    for (const grid::CellTextFault& cell : grid::CheckShownTexts(*shown.grid)) {
      faults.push_back({screen, shown.name, cell.row, cell.col, code, cell.text, cell.problem});
    }
    auto problem = grid::ColumnsFitProblem(*shown.grid);
    if (!problem) continue;
    if (shown.fits_window) {
      faults.push_back({screen, shown.name, -1, -1, code, "", *problem});
    } else if (!shown.grid->IsHorzBarShown()) {
      // The columns past the window's edge are out of reach.
      faults.push_back({screen, shown.name, -1, -1, code, "", *problem + ", with no sideways scroll bar"});
    }
  }
  return cells;
}

// The lines of a list box wider than the list shows them (it has no
// sideways scrolling).
inline std::vector<DrawnTextFault> CheckListLines(const std::string& screen, const QListWidget& list,
                                                  const std::string& code) {
  std::vector<DrawnTextFault> faults;
  const QFontMetrics metrics(list.font());
  // The item's text starts a few pixels in from the list's inner edge.
  const int room = list.viewport()->width() - 2 * list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list);
  for (int k = 0; k < list.count(); ++k) {
    const QString text = list.item(k)->text();
    const int need = metrics.horizontalAdvance(text);
    if (need > room) {
      faults.push_back({screen, "list", k, 0, code, text.toStdString(),
                        "needs " + std::to_string(need) + " px across, room " + std::to_string(room) + " px"});
    }
  }
  return faults;
}

}  // namespace veltrano::trugo
