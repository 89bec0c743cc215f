// The layout check of what screens draw into their grids: every cell of
// every shown row and column (headings, labels and the values the screen
// filled in) measured in the cell's font at its column's width, the lists
// that show all their columns at once inside their window, the sideways
// scroll bar of the others when their columns pass the window, and the
// headings of one grid that read alike in a language. A fault names the
// screen, the grid, the cell and the language.
#pragma once

#include <QFontInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QStyle>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "handheld/grid/GridCtrl.h"
#include "handheld/grid/GridText.h"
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

// What each shown cell of each grid reads in each language, to find two
// headings of one grid that read alike in a language although they are
// different texts: a cut or a translation that lost what set it apart.
// Only cells whose text changes with the language take part; values such
// as numbers and dates read the same in every language.
class GridReadings {
 public:
  // The shown cells of `open`'s grids, as the current language shows them.
  void Record(const std::string& screen, const OpenScreen& open, const std::string& code) {
    for (const ShownGrid& shown : open.grids) {
      const grid::CGridCtrl& g = *shown.grid;
      if (g.isHidden()) continue;
      Cells& cells = grids_[{screen, shown.name}];
      for (int32_t row = 0; row < g.GetRowCount(); ++row) {
        if (g.GetRowHeight(row) <= 0) continue;
        for (int32_t col = 0; col < g.GetColumnCount(); ++col) {
          if (g.GetColumnWidth(col) <= 0) continue;
          const std::string text = g.GetCellText(row, col);
          if (!text.empty()) cells[{row, col}][code] = grid::ToDisplayText(text).toStdString();
        }
      }
    }
  }

  // Two cells of one grid that read the same in a language and differently
  // in another: a fault for the later cell in each language where they
  // read alike, naming the earlier cell.
  std::vector<DrawnTextFault> AlikeTexts() const {
    std::vector<DrawnTextFault> faults;
    for (const auto& [where, cells] : grids_) {
      std::vector<std::pair<CellId, const Readings*>> translated;
      for (const auto& [cell, readings] : cells) {
        for (const auto& [code, text] : readings) {
          if (text != readings.begin()->second) {
            translated.emplace_back(cell, &readings);
            break;
          }
        }
      }
      for (size_t b = 0; b < translated.size(); ++b) {
        for (size_t a = 0; a < b; ++a) AddAlike(where, translated[a], translated[b], faults);
      }
    }
    return faults;
  }

 private:
  using CellId = std::pair<int32_t, int32_t>;
  using Readings = std::map<std::string, std::string>;  // language code -> text
  using Cells = std::map<CellId, Readings>;

  static void AddAlike(const std::pair<std::string, std::string>& where, const std::pair<CellId, const Readings*>& first,
                       const std::pair<CellId, const Readings*>& second, std::vector<DrawnTextFault>& faults) {
    const Readings& a = *first.second;
    const Readings& b = *second.second;
    std::vector<std::string> same;
    std::string differs;
    for (const auto& [code, text] : b) {
      const auto other = a.find(code);
      if (other == a.end()) continue;
      if (other->second == text) {
        same.push_back(code);
      } else if (differs.empty() || code == "GB") {
        differs = code;  // the English text, where it differs, tells best which text the cell is
      }
    }
    if (differs.empty()) return;
    for (const std::string& code : same) {
      faults.push_back({where.first, where.second, second.first.first, second.first.second, code, b.at(code),
                        "reads as cell (" + std::to_string(first.first.first) + ", " +
                            std::to_string(first.first.second) + "), which reads \"" + a.at(differs) +
                            "\" where this one reads \"" + b.at(differs) + "\" in " + differs});
    }
  }

  std::map<std::pair<std::string, std::string>, Cells> grids_;  // (screen, grid) -> cells
};

// What the grids of `open` draw, in language `code`: every text cut and
// every list too wide for its window goes to `faults`, and what the cells
// read to `readings` when given. Returns the cells checked.
inline int CheckDrawnTexts(const std::string& screen, const OpenScreen& open, const std::string& code,
                           std::vector<DrawnTextFault>& faults, GridReadings* readings = nullptr) {
  if (readings != nullptr) readings->Record(screen, open, code);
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
