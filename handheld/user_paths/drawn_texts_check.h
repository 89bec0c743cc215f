// The layout check of what screens draw into their grids: every cell of
// every shown row and column (headings, labels and the values the screen
// filled in) measured in the cell's font at its column's width, and the
// lists that show all their columns at once inside their window. A fault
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

// Headings whose text and column width are both fixed for the screen and
// that the grids' bold face cannot show whole: known, listed, not widened.
// The Danish and English texts are the fixed ones; the cycle grid's first
// column is narrower than one letter, so no language can shorten into it.
struct FixedCut {
  const char* screen_prefix;
  const char* grid;  // nullptr: any grid of the screen
  int32_t col;       // -1: any column
  const char* text;  // nullptr: any text in any language
};
inline constexpr FixedCut kFixedCuts[] = {
    {"sow work list", "list", 4, "Loc From"},        {"sow work list", "list", 11, "Voucher"},
    {"gilt work list", "list", 4, "EarTag"},         {"gilt work list", "list", 5, "Loc From"},
    {"gilt work list", "list", 10, "Voucher"},       {"gilt card", "list", 4, "Voucher"},
    {"young stock", "list", -1, "Loc From"},         {"young stock", "list", 2, "Num."},
    {"young stock treatments", "list", 6, "Done"},   {"order animals", "list", 2, "Loc From"},
    {"order animals", "list", 6, "EarTag"},          {"DM5020 pens", "list", 0, "Loc From"},
    {"gilt numbering", "animals", 2, "EarTag"},      {"gilt numbering", "animals", 3, "Loc From"},
    {"sow card", "events", 6, "Day"},                {"sow card", "events", 8, "BA"},
    {"sow card", "events", 0, nullptr},              {"Big Dutchman pens", "list", -1, "Loc From"},
    {"Big Dutchman pens", "list", -1, "Anim."},      {"Funki pens", nullptr, 0, "Loc From"},
    {"Pellon pens", nullptr, -1, "Loc From"},        {"Schauer pens", nullptr, 0, "Loc From"},
    // The two lines of a long DM5020 alarm fill its 30-pixel row but for the
    // last pixel of their line spacing, which the focus frame takes.
    {"DM5020 alarms", "alarms", 3, nullptr},
};

inline bool IsFixedCut(const DrawnTextFault& f) {
  for (const FixedCut& cut : kFixedCuts) {
    if (f.screen.rfind(cut.screen_prefix, 0) != 0 || (cut.grid != nullptr && f.grid != cut.grid)) continue;
    if (cut.col >= 0 && cut.col != f.col) continue;
    if (cut.text == nullptr) return true;
    if ((f.language == "DK" || f.language == "GB") && f.text == cut.text) return true;
  }
  return false;
}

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

// What the grids of `open` draw, in language `code`: the faults go to
// `faults`, the known fixed cuts to `fixed_cuts`. Returns the cells checked.
inline int CheckDrawnTexts(const std::string& screen, const OpenScreen& open, const std::string& code,
                           std::vector<DrawnTextFault>& faults, std::vector<DrawnTextFault>& fixed_cuts) {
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
      DrawnTextFault fault{screen, shown.name, cell.row, cell.col, code, cell.text, cell.problem};
      (IsFixedCut(fault) ? fixed_cuts : faults).push_back(std::move(fault));
    }
    if (!shown.fits_window) continue;
    if (auto problem = grid::ColumnsFitProblem(*shown.grid)) {
      faults.push_back({screen, shown.name, -1, -1, code, "", *problem});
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
