// A sow's cycle history as the sow card derives it from her main events:
// status, status day, parity, the piglets she nurses, the sums behind the
// ten statistics, and the cells of the cycle grid (one grid row per cycle:
// mating, farrowing and weaning side by side, then the cell where the next
// expected event is registered). Plain data; the card puts the cells into
// its grid.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "handheld/datastore/handheld_settings.h"
#include "handheld/datastore/sow_record.h"
#include "handheld/grid/GridTypes.h"
#include "handheld/sowcard/event_row_lists.h"

namespace veltrano::trugo {

// Columns of the cycle grid.
namespace cycle_col {
inline constexpr int kParity = 0, kMated = 1, kBoar1 = 2, kBoar2 = 3, kBoar3 = 4, kPregnant = 5, kCollection = 6;
inline constexpr int kFarrowed = 7, kBornAlive = 8, kStillborn = 9, kFemalesOrWeak = 10, kDeadFemales = 11;
inline constexpr int kFostered = 12, kSat = 13, kWeaned = 14, kWeanedCount = 15, kWeight = 16, kToPen = 17;
inline constexpr int kPartial = 18;
inline constexpr int kCount = 19;
}  // namespace cycle_col

inline constexpr grid::COLORREF kCycleGrey = grid::Rgb(191, 191, 191);
inline constexpr grid::COLORREF kCycleWhite = grid::Rgb(255, 255, 255);
inline constexpr grid::COLORREF kCycleGreen = grid::Rgb(0, 255, 0);
inline constexpr grid::COLORREF kCycleRed = grid::Rgb(255, 0, 0);
inline constexpr int kCycleHeaderHeight = 18;
inline constexpr int kCycleRowHeight = 17;
// Days from mating to the expected farrowing.
inline constexpr int kGestationDays = 115;

struct CycleStatistics {
  int farrowings = 0;  // F
  int weanings = 0;    // W: litters weaned, a litter weaned in two steps once
  double born_alive = 0, stillborn = 0, weaned = 0, weight = 0;
  double gestation_days = 0, empty_days = 0, nursing_days = 0;
};

// The ten values of the statistics grid as shown: rows 0..4 of columns 1
// and 3 (row 0 column 1 holds no value). A value of 0, and a value whose
// divisor is 0, show as an empty text.
using StatisticsTexts = std::array<std::array<std::string, 2>, 5>;
StatisticsTexts FormatStatistics(const CycleStatistics& s);

// kRule: a drop-down of work-list rule names (the work page).
enum class CycleCellKind { kPlain, kDate, kText, kNumber, kCheck, kRule };

struct CycleCell {
  int row = 0, column = 0;
  CycleCellKind kind = CycleCellKind::kPlain;
  std::string text;  // 8-bit
  int edit_limit = 0;
  bool read_only = true;
  grid::COLORREF background = kCycleGrey;
  bool left_aligned = false;
  bool checked = false;
  int item = -1;  // index in the main list; -1 the new-event row
};

struct CycleGridLayout {
  int rows = 0;  // header row included
  std::vector<CycleCell> cells;
  std::array<std::string, cycle_col::kCount> heads;  // 8-bit
  std::array<int, cycle_col::kCount> widths{};
  int scroll_row = -1, scroll_column = -1;  // the new-event cell to bring into view
  int piglet_row = -1, piglet_column = -1;  // the read-only piglet cell, when shown
};

struct CycleState {
  int16_t status = kStatusNone;
  int16_t status_day = 0;
  int parity = 0;
  int piglets = 0;
  int16_t last_farrowing_day = 0;
  CycleStatistics statistics;
};

// What the derivation needs besides the sow and her rows.
struct CycleContext {
  const HandheldSettings* settings = nullptr;
  bool gilt_files = false;        // HasGiltFiles: the "So" and "DS" columns
  int64_t desktop_records = 0;    // baseCount of "Haen.dat": rows below it are the desktop's
  int today = 0;
  int page = 3;                   // 0..3
};

// The derivation over the main rows in order, with the piglet losses of the
// supplementary rows. With `layout` the cycle grid's cells are laid out too.
CycleState DeriveCycle(const SowRecord& sow, const SowEventLists& lists, const CycleContext& context,
                       CycleGridLayout* layout);

// `sow` with the fields the derivation gives her: status day, status,
// parity and, while she nurses, the piglets she has.
SowRecord WithDerivedFields(SowRecord sow, const CycleState& state);

// The column widths of a page (0 = hidden).
std::array<int, cycle_col::kCount> CycleColumnWidths(int page, bool gilt_files);

}  // namespace veltrano::trugo
