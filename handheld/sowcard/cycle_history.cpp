/*
 * Replays a sow's main events in order to derive her status, status day, parity, suckling piglets
 * and cycle statistics. When a layout is given, it lays out the cycle grid in the same pass.
 * CycleCells keeps the running row and column: each cell moves one column on and wraps to column 1
 * of the next row, so each event fills its own run of columns. After the events, one more run of
 * empty cells is laid out for the event to register next, and the scroll cell is placed on it.
 * FormatStatistics turns the sums into texts, and WithDerivedFields writes the derived state back
 * into a sow record.
 */
#include "handheld/sowcard/cycle_history.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "handheld/datastore/day_number.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {
namespace {

constexpr int kHeadTable = 7;
constexpr int kMatingToFarrowingMin = 4;  // TransitionWindows: window 2, minimum

std::string Format(const char* format, double value) {
  // A value of zero gives an empty text, so a statistic of 0 shows as a blank cell.
  if (value == 0) return {};
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The running cell of one build: cells are added at (row, column), each
// moving one column on, the last column wrapping to column 1 of the next row.
class CycleCells {
 public:
  CycleCells(CycleGridLayout* layout, const CycleContext& context) : layout_(layout), context_(context) {}

  // With a null layout, cells are counted but not stored; row and column still advance.
  bool active() const { return layout_ != nullptr; }
  int row() const { return row_; }
  int column() const { return column_; }

  void Plain(std::string text = {}, grid::COLORREF background = kCycleGrey) {
    CycleCell c = Here(CycleCellKind::kPlain);
    c.text = std::move(text);
    c.background = background;
    c.left_aligned = true;
    Add(std::move(c));
  }
  void Date(int day, bool read_only) {
    CycleCell c = Here(CycleCellKind::kDate);
    // The day is formatted against the herd's day base, and the edit limit of 6 matches a DDMMYY
    // text.
    c.text = std::string(FormatDayNumber(day, context_.settings->HerdDayBase).view());
    c.edit_limit = 6;
    Editable(c, !read_only);
    Add(std::move(c));
  }
  void Text(std::string text, int limit) {
    CycleCell c = Here(CycleCellKind::kText);
    c.text = std::move(text);
    c.edit_limit = limit;
    c.left_aligned = true;
    Editable(c, true);
    Add(std::move(c));
  }
  void Number(int value, int limit, bool read_only = false) {
    CycleCell c = Here(CycleCellKind::kNumber);
    if (value != 0) c.text = std::to_string(value);
    c.edit_limit = limit;
    Editable(c, !read_only);
    Add(std::move(c));
  }
  void Check(bool checked) {
    CycleCell c = Here(CycleCellKind::kCheck);
    c.checked = checked;
    c.background = kCycleWhite;
    Add(std::move(c));
  }
  // Grey cells until the running cell is in `column` (wrapping when it is
  // past it).
  void GreyTo(int column) {
    do {
      // Nothing is added when the running cell is already in the target column. For example, from
      // column 10 toward column 1 with 19 columns, grey cells fill columns 10 to 18, and the wrap
      // then lands on column 1.
      if (column_ == column) return;
      Plain();
    } while (true);
  }
  // The parity of the running row in column 0, once per row.
  void ParityOfRow(int parity) {
    // Without a layout nothing is added, and a second call for the same row is ignored, so only
    // the first parity given for a row is shown.
    if (!active() || parity_row_ == row_) return;
    parity_row_ = row_;
    CycleCell c;
    c.row = row_;
    c.column = cycle_col::kParity;
    // Only the last digit of the parity is shown, kept within 0-9 even for negatives: 12 shows 2,
    // and -3 shows 7.
    c.text = std::to_string(((parity % 10) + 10) % 10);
    c.item = item_;
    // This cell is pushed directly instead of through Add, so the running column does not move.
    layout_->cells.push_back(std::move(c));
  }
  void set_item(int item) { item_ = item; }
  CycleCell* last() { return layout_->cells.empty() ? nullptr : &layout_->cells.back(); }

 private:
  CycleCell Here(CycleCellKind kind) const {
    CycleCell c;
    c.row = row_;
    c.column = column_;
    c.kind = kind;
    c.item = item_;
    return c;
  }
  static void Editable(CycleCell& c, bool editable) {
    c.read_only = !editable;
    c.background = editable ? kCycleWhite : kCycleGrey;
  }
  void Add(CycleCell cell) {
    if (layout_ != nullptr) layout_->cells.push_back(std::move(cell));
    // Column 0 holds the parity, so a wrap goes to column 1; adding at column 18 moves to column 1
    // of the next row.
    if (++column_ == cycle_col::kCount) {
      column_ = 1;
      ++row_;
    }
  }

  CycleGridLayout* layout_;
  const CycleContext& context_;
  int row_ = 1, column_ = 1;
  int parity_row_ = -1;
  int item_ = -1;
};

bool CodeIsPigletLoss(const EventRecord& e, const HandheldSettings& settings) {
  // The code text is read as a decimal number, and text with no leading digits reads as 0. Both
  // ends of PigletLossCodes are inclusive.
  const long code = std::strtol(e.code().c_str(), nullptr, 10);
  return code >= settings.PigletLossCodes[0] && code <= settings.PigletLossCodes[1];
}

void LayOutHeads(CycleGridLayout& layout, const CycleContext& context) {
  for (int col = 0; col < cycle_col::kCount; ++col) {
    int row = col <= cycle_col::kStillborn ? col : col - 1;  // the table skips "So" and "DS"
    // Three columns take rows of their own; the females-or-weak head is row 17 when gilt files are
    // kept and row 10 otherwise.
    if (col == cycle_col::kFemalesOrWeak) row = context.gilt_files ? 17 : 10;
    if (col == cycle_col::kDeadFemales) row = 19;
    if (col == cycle_col::kPartial) row = 18;
    layout.heads[static_cast<size_t>(col)] = std::string(TableText(kHeadTable, row));
  }
  layout.widths = CycleColumnWidths(context.page, context.gilt_files);
}

}  // namespace

std::array<int, cycle_col::kCount> CycleColumnWidths(int page, bool gilt_files) {
  // Every heading and value shows whole in the grid's font. The weaning page
  // keeps its total width, so it stays inside the screen: the parity (a
  // capital letter in some languages), the born-alive "BA", the fostered
  // count and the pen take their pixels from the "Flex" box, the weight and
  // the day columns, whose DDMMYY texts need 39 pixels. The other pages
  // scroll sideways and widen what their headings need.
  static constexpr int kWidths[4][cycle_col::kCount] = {
      {16, 43, 45, 45, 45, 19, 25, 44, 20, 21, 35, 20, 21, 32, 44, 20, 24, 34, 27},
      {16, 45, 0, 0, 0, 0, 0, 46, 20, 21, 35, 20, 21, 32, 46, 20, 24, 34, 27},
      {16, 0, 0, 0, 0, 0, 0, 39, 20, 0, 0, 0, 21, 0, 39, 20, 23, 34, 26},
      {16, 45, 0, 0, 0, 0, 0, 46, 20, 21, 0, 0, 0, 0, 46, 20, 24, 34, 27},
  };
  // Any page outside 0-3 uses the widths of page 3.
  const int p = page >= 0 && page <= 3 ? page : 3;
  std::array<int, cycle_col::kCount> widths{};
  for (int col = 0; col < cycle_col::kCount; ++col) widths[static_cast<size_t>(col)] = kWidths[p][col];
  // Without gilt files, the dead-females column is hidden by giving it width 0.
  if (!gilt_files) widths[cycle_col::kDeadFemales] = 0;
  return widths;
}

StatisticsTexts FormatStatistics(const CycleStatistics& s) {
  StatisticsTexts t;
  const double f = s.farrowings;
  const double w = s.weanings;
  // The per-farrowing averages need at least one farrowing; for example, 3 farrowings with 36 born
  // alive show 12.0.
  if (s.farrowings > 0) {
    t[0][1] = std::to_string(s.farrowings);
    t[1][1] = Format("%.1f", s.born_alive / f);
    t[2][1] = Format("%.1f", s.stillborn / f);
  }
  if (s.farrowings > 0 && s.weanings > 0) {
    // The interval is gestation plus empty days per farrowing, plus nursing days per weaning. For
    // example, (345 + 30) / 3 + 84 / 3 = 153 days gives 365 / 153, shown as 2.39 litters a year.
    const double interval = (s.gestation_days + s.empty_days) / f + s.nursing_days / w;
    // A zero interval gives no yearly figure rather than a division by zero.
    if (interval != 0) {
      const double litters_per_year = 365.0 / interval;
      t[1][0] = Format("%.1f", s.born_alive / f * litters_per_year);
      t[2][0] = Format("%.1f", s.weaned / w * litters_per_year);
      t[3][0] = Format("%.2f", litters_per_year);
    }
    t[3][1] = Format("%.1f", s.weaned / w);
    t[4][0] = Format("%.1f", s.empty_days / f);
    // The mean weight is only shown when piglets were weaned, so the division never has a zero
    // divisor.
    if (s.weaned > 0) t[4][1] = Format("%.1f", s.weight / s.weaned);
  }
  return t;
}

SowRecord WithDerivedFields(SowRecord sow, const CycleState& state) {
  sow.set_status_day(state.status_day);
  sow.set_status(state.status);
  // Parity and piglets are clamped to the signed 8-bit range before storing; for example, 130 is
  // stored as 127.
  sow.set_parity(static_cast<int8_t>(std::clamp(state.parity, -128, 127)));
  // Piglets with sow are written only for a farrowed sow; under any other status the record keeps
  // its own value.
  if (state.status == kStatusFarrowed) {
    sow.set_piglets_with_sow(static_cast<int8_t>(std::clamp(state.piglets, -128, 127)));
  }
  return sow;
}

CycleState DeriveCycle(const SowRecord& sow, const SowEventLists& lists, const CycleContext& context,
                       CycleGridLayout* layout) {
  // context.settings is dereferenced here and in every date cell, so it must be set.
  const HandheldSettings& settings = *context.settings;
  CycleState st;
  st.status = kStatusEntered;
  st.status_day = sow.entry_day();
  // Before any event, the sow counts as entered on her entry day, with a parity one more than her
  // recorded litter.
  st.parity = sow.litter() + 1;
  CycleCells cells(layout, context);
  if (layout != nullptr) {
    *layout = CycleGridLayout{};
    LayOutHeads(*layout, context);
    cells.ParityOfRow(st.parity);
  }

  CycleStatistics& sums = st.statistics;
  int previous_day = sow.entry_day();
  bool previous_weaning_partial = false;
  for (int i = 0; i < lists.main.count(); ++i) {
    const EventRecord& e = lists.main.rows[static_cast<size_t>(i)];
    // An event at a position below desktop_records gets a read-only date cell.
    const bool desktop = lists.main.positions[static_cast<size_t>(i)] < context.desktop_records;
    // The kind is the low four bits of kind_flags; for example, 0x23 is kind 3.
    const int kind = e.kind_flags() % 16;
    // The interval counts days since the previous main event, or since entry for the first event.
    const int interval = e.day() - previous_day;
    const int16_t status_before = st.status;
    int16_t status_after = static_cast<int16_t>(kind);
    // Each cell laid out for this event carries index i as its item.
    cells.set_item(i);
    switch (kind) {
      case kEventMating:
        // Only a status above kStatusMated before this mating raises the parity, so a repeat
        // mating keeps the same parity.
        if (status_before > kStatusMated) ++st.parity;
        // The days since the previous event count as empty days, except after entry or a
        // farrowing.
        if (status_before != kStatusEntered && status_before != kStatusFarrowed) sums.empty_days += interval;
        if (cells.active()) {
          cells.GreyTo(cycle_col::kMated);
          cells.ParityOfRow(st.parity);
          cells.Date(e.day(), desktop);
          // Three boar cells of 6 characters each follow the date, then a check cell for the kind
          // flag and a two-digit extra number.
          for (int b = 1; b <= 3; ++b) cells.Text(e.boar(b), 6);
          cells.Check(e.has_flag(kEventKindFlag));
          cells.Number(e.extra(), 2);
        }
        break;
      case kEventFarrowing:
        ++sums.farrowings;
        sums.born_alive += e.born_alive();
        sums.stillborn += e.stillborn();
        sums.gestation_days += interval;
        st.last_farrowing_day = e.day();
        st.piglets = e.born_alive() + e.fostered();
        if (cells.active()) {
          // A farrowing without its mating still lands in its own columns.
          if (cells.column() > cycle_col::kFarrowed) cells.GreyTo(cycle_col::kMated);
          cells.ParityOfRow(st.parity);
          cells.GreyTo(cycle_col::kFarrowed);
          cells.Date(e.day(), desktop);
          cells.Number(e.born_alive(), 2);
          cells.Number(e.stillborn(), 2);
          cells.Number(e.females_or_weak(), 2);
          cells.Number(e.dead_females(), 2);
          // The fostered cell is read-only while FosteringLocked is nonzero.
          cells.Number(e.fostered(), 2, settings.FosteringLocked != 0);
          cells.Text(e.sat(), 4);
        }
        break;
      case kEventWeaning: {
        const bool partial = e.has_flag(kEventKindFlag);
        sums.weaned += e.weaned();
        sums.weight += e.weight();
        sums.nursing_days += interval;
        // A weaning is counted only straight after a farrowing and not after a partial weaning, so
        // a partial weaning followed by the final one counts once.
        if (status_before == kStatusFarrowed && !previous_weaning_partial) ++sums.weanings;
        previous_weaning_partial = partial;
        // A partial weaning takes its piglets from those with the sow and leaves the status at
        // farrowed.
        if (partial) {
          st.piglets -= e.weaned();
          status_after = kStatusFarrowed;
        }
        if (cells.active()) {
          if (cells.column() > cycle_col::kWeaned) cells.GreyTo(cycle_col::kMated);
          cells.ParityOfRow(st.parity);
          cells.GreyTo(cycle_col::kWeaned);
          cells.Date(e.day(), desktop);
          cells.Number(e.weaned(), 2);
          cells.Number(e.weight(), 3);
          cells.Text(e.to_pen(), 4);
          cells.Check(partial);
        }
        break;
      }
      case kEventRemoval:
        // A removal only updates the status and its day below.
        break;
      default:  // not a main kind: no cells, no change
        // Other kinds skip the status, day and previous-day updates, so they do not shorten the
        // next interval.
        continue;
    }
    st.status_day = e.day();
    st.status = status_after;
    previous_day = e.day();
  }

  // Piglet losses come only from supplementary events on or after the last farrowing whose code is
  // in the loss range.
  if (st.status == kStatusFarrowed && settings.PigletLossRangeInUse()) {
    for (const EventRecord& s : lists.supplementary.rows) {
      if (s.day() >= st.last_farrowing_day && CodeIsPigletLoss(s, settings)) st.piglets -= s.count();
    }
  }

  if (cells.active()) {
    cells.set_item(-1);
    // The row for the next event depends on the status. An entered or weaned sow gets a mating
    // date. A mated sow gets the expected farrowing and then a fresh mating row. A farrowed sow
    // gets a weaning date and, when the loss range is in use, the piglet count.
    switch (st.status) {
      case kStatusEntered:
      case kStatusWeaned:
        layout->scroll_row = cells.row();
        layout->scroll_column = cells.column();
        cells.Date(0, false);
        cells.GreyTo(cycle_col::kMated);
        break;
      case kStatusMated: {
        if (cells.column() > cycle_col::kFarrowed) cells.GreyTo(cycle_col::kMated);
        cells.GreyTo(cycle_col::kFarrowed);
        // Early means today is before the status day plus the minimum mating-to-farrowing window.
        // In that case the expected date is read-only and the scroll moves on to the new mating
        // cell.
        const bool early = context.today < st.status_day + settings.TransitionWindows[kMatingToFarrowingMin];
        const EventRecord* mating = lists.main.empty() ? nullptr : &lists.main.rows.back();
        const bool pregnant = mating != nullptr && mating->has_flag(kEventKindFlag);
        cells.Date(st.status_day + kGestationDays, early);
        CycleCell* expected = cells.last();
        // Only the first four characters of the date are kept. The cell is green when the last
        // main-list row has its kind flag set, and red otherwise.
        expected->text = expected->text.substr(0, 4);
        expected->background = pregnant ? kCycleGreen : kCycleRed;
        layout->scroll_row = expected->row;
        layout->scroll_column = expected->column;
        cells.GreyTo(cycle_col::kMated);
        cells.ParityOfRow(st.parity);
        if (early) {
          layout->scroll_row = cells.row();
          layout->scroll_column = cells.column();
        }
        cells.Date(0, false);
        cells.GreyTo(cycle_col::kMated);
        break;
      }
      case kStatusFarrowed:
        if (cells.column() > cycle_col::kWeaned) cells.GreyTo(cycle_col::kMated);
        cells.GreyTo(cycle_col::kWeaned);
        layout->scroll_row = cells.row();
        layout->scroll_column = cells.column();
        cells.Date(0, false);
        if (settings.PigletLossRangeInUse()) {
          layout->piglet_row = cells.row();
          layout->piglet_column = cells.column();
          // The piglet cell is read-only, and its position is kept so that UpdatePigletCell can
          // rewrite it later.
          cells.Number(st.piglets, 2, true);
        }
        cells.GreyTo(cycle_col::kMated);
        break;
      default:  // removed: nothing to register
        // A removed or otherwise finished sow gets no entry cell; the row is only closed with grey
        // cells unless it already stands in the mated column.
        if (cells.column() != cycle_col::kMated) cells.GreyTo(cycle_col::kMated);
        break;
    }
    // The running row, taken after the final grey cells, becomes the grid's row count with the
    // header included.
    layout->rows = cells.row();
  }
  return st;
}

}  // namespace veltrano::trugo
