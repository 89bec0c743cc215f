/*
 * Builds the sow card's station page for each main station kind and turns the end of a cell edit
 * into a field write. Build picks a layout routine by kind. The visits routine reads the shown
 * sow's cells from the Besog file; the feed table, Big Dutchman and ManneBck routines read the
 * sow's station record from FeedingRows. Each routine fills its cells in order through a PageCells
 * cursor that starts at a given row and column. EndEdit checks the cell position and the typed
 * text, then maps the cell to a field number for Store. Store changes the record copy, writes the
 * field through FeedingRows, and restores the copy when the write fails.
 */
#include "handheld/sowcard/station_page.h"

#include <cmath>
#include <limits>

#include "handheld/datastore/text_helpers.h"
#include "handheld/feeding/stations/station_text.h"
#include "handheld/feeding/stations/visit_cell.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/base/text.h"

namespace veltrano::trugo {
namespace {

using S = StationSystem;

// These are field numbers for Set and Write, not byte offsets. Field 11 is the lock of a Nedap or
// Velos record and the time factor of a Big Dutchman record; the tests find the latter stored at
// byte 15.
constexpr int kLockField = 11;
constexpr int kTimeFactorField = 11;
constexpr int kFeedRowHeight = 19;

std::string StationLabel(int row) { return std::string(TableText(6, row)); }
std::string FeedHead() { return std::string(TableText(4, 11)); }  // "Foder"
std::string LockHead() { return std::string(TableText(2, 4)); }   // "Låst"

// Number cells show nothing for 0.
std::string Shown(int32_t value, std::string text) { return value == 0 ? std::string() : text; }

// The feed-table field of row r (0..3) and feed c (0-based).
int FeedOffset(int first, int feed, int row) { return first + 8 * feed + 2 * row; }

// A typed feed amount: the decimal x 10, cut to a whole number; nullopt
// when it does not fit the stored 16 bits.
std::optional<int32_t> Tenths(std::string_view text) {
  // "2,5" and "2.5" both give 25, and "2.57" gives 25.7, which is cut to 25.
  const double v = std::trunc(ParseDecimal(text) * 10.0);
  // The range test is negated so that a NaN fails it too. "4000" gives 40000, which is past 32767
  // and is refused.
  if (!(v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max())) return std::nullopt;
  return static_cast<int32_t>(v);
}

// Moves the focus to the first data cell only when scrolling is asked for and the page has a row
// beyond the heading; otherwise the layout's own focus stays.
void Focus(PageLayout& page, bool scroll, int running_row) {
  if (scroll && running_row > 1) {
    page.focus_row = 1;
    page.focus_column = 1;
  }
}

}  // namespace

// An unknown kind returns the empty page at once, skipping the focus step. A failed visit read
// returns its status instead of a page.
Result<PageLayout> StationPage::Build(int kind, bool scroll) const {
  PageLayout page;
  switch (kind) {
    case kStationKindVisits: {
      Result<PageLayout> visits = Visits();
      if (!visits.ok()) return visits.status();
      page = *visits;
      break;
    }
    case kStationKindNedap: page = FeedTable(S::kNedap, 3); break;
    case kStationKindBigDutchman: page = BigDutchman(); break;
    case kStationKindManneBck: page = ManneBck(); break;
    case kStationKindVelos: page = FeedTable(S::kVelos, 5); break;
    default: return page;
  }
  // Receives the final row count, which for visits covers only the rows actually filled.
  Focus(page, scroll, page.rows);
  return page;
}

Result<PageLayout> StationPage::Visits() const {
  // A negative base count is treated as 0. The row count set from it is only a first estimate and
  // is replaced by the filled row count at the end.
  const int per_animal = std::max(files_.BaseCount(DataFileId::kBesog), 0);
  PageLayout page;
  page.rows = per_animal + 2;
  page.columns = 6;
  page.fixed_rows = 1;
  page.widths = {0, 48, 42, 42, 42, 54};
  const int heads[] = {12, 12, 106, 48, 74};
  for (int c = 0; c < 5; ++c) page.Head(0, c, StationLabel(heads[c]));
  page.Head(0, 5, "");
  PageCells cells(page, 1, 1);
  if (model_.has_sow() && files_.IsOpen(DataFileId::kBesog)) {
    // Visit cells are addressed by the sow's file number less one.
    Result<std::vector<VisitCell>> visits = ReadVisitCells(files_, DataFileId::kBesog, model_.sow().file_number() - 1);
    if (!visits.ok()) return visits.status();
    for (size_t i = 0; i < visits->size(); ++i) {
      const VisitCell& v = (*visits)[i];
      cells.set_item(static_cast<int>(i));
      cells.set_row_height(kPageRowHeight);
      cells.Label(v.DateText());
      cells.Label(v.TimeText());
      cells.Label(v.FeedText());
      cells.Label(v.StationText());
      cells.Label();
    }
  }
  // cells.row() is the row after the last one filled, so two visits give three rows.
  page.rows = cells.row();
  return page;
}

PageLayout StationPage::FeedTable(StationSystem system, int feeds) const {
  PageLayout page;
  page.rows = 5;
  // A label column, then the lock column, then one column per feed.
  page.columns = 2 + feeds;
  page.fixed_rows = 1;
  page.fixed_columns = 1;
  // The lock column is as wide as its longest heading ("Gesperrt"); the
  // feed columns hold "F1 Kg" and amounts such as "12.5".
  page.widths = {78, 48};
  for (int f = 0; f < feeds; ++f) page.widths.push_back(36);
  page.Head(0, 0, FeedHead());
  page.Head(0, 1, LockHead());
  for (int f = 0; f < feeds; ++f) page.Head(0, 2 + f, "F" + std::to_string(f + 1) + " Kg");
  for (int r = 0; r < kFeedRows; ++r) page.Head(r + 1, 0, StationLabel(144 + r));
  const FeedingView view = rows_.Show();
  const bool shown = view.shown[system == S::kNedap ? kNedapRow : kVelosRow];
  const StationRecord& record = rows_.record(system);
  // These are byte offsets in the record: the lock byte sits just before the feeds, at 16 and 17
  // for Nedap and at 15 and 16 for Velos.
  const int lock_offset = system == S::kNedap ? 16 : 15;
  const int first = system == S::kNedap ? 17 : 16;
  const bool locked = record.GetAt(lock_offset, FieldType::kUint8) != 0;
  PageCells cells(page, 1, 1);
  for (int r = 0; r < kFeedRows; ++r) {
    cells.set_row_height(kFeedRowHeight);
    if (!shown) {
      // A hidden station still fills the lock cell and every feed cell, so the cells of later rows
      // keep their places.
      for (int c = 0; c <= feeds; ++c) cells.Label();
      continue;
    }
    if (r == 0) {
      cells.Check(locked);
    } else {
      cells.Label();
    }
    // Data row 0 (page row 1) is editable only while unlocked, data row 1 (page row 2) always, and
    // the last two rows never. For that reason a lock change rebuilds the page.
    const bool editable = r == 1 || (r == 0 && !locked);
    for (int f = 0; f < feeds; ++f) {
      // Each feed takes 8 bytes holding four 16-bit rows. For example, Nedap feed 2, row 1 is at
      // 17 + 16 + 2 = 35.
      const int32_t v = record.GetAt(FeedOffset(first, f, r), FieldType::kInt16);
      cells.Number(Shown(v, FormatTenths(v)), 4, editable);
    }
  }
  return page;
}

PageLayout StationPage::BigDutchman() const {
  PageLayout page;
  page.rows = 5;
  page.columns = 2;
  page.fixed_columns = 1;
  page.widths = {80, 42};
  page.Head(0, 0, StationLabel(148));
  page.Head(1, 0, StationLabel(149));
  for (int d = 1; d <= 3; ++d) page.Head(1 + d, 0, StationLabel(78) + " -" + std::to_string(d));
  page.row_heights = {0, kPageRowHeight, kPageRowHeight, kPageRowHeight, kPageRowHeight};
  // Cells start at row 0, column 1: one value beside each heading row, with no heading row above
  // them.
  PageCells cells(page, 0, 1);
  if (!rows_.Show().shown[kBigDutchmanRow]) {
    for (int i = 0; i < 5; ++i) cells.Label();
    return page;
  }
  const StationRecord& r = rows_.record(S::kBigDutchman);
  // The time factor byte is the only editable cell. The visit count at 16 and the three rest
  // amounts at 18, 20 and 22 are read-only.
  const int32_t factor = r.GetAt(15, FieldType::kUint8);
  const int32_t visit = r.GetAt(16, FieldType::kInt16);
  cells.Number(Shown(factor, std::to_string(factor)), 3, true);
  cells.Number(Shown(visit, std::to_string(visit)), 3, false);
  for (int d = 0; d < 3; ++d) {
    const int32_t rest = r.GetAt(18 + 2 * d, FieldType::kInt16);
    cells.Number(Shown(rest, FormatHundredths(rest)), 5, false);
  }
  return page;
}

PageLayout StationPage::ManneBck() const {
  PageLayout page;
  page.rows = 4;
  page.columns = 7;
  page.fixed_rows = 1;
  page.fixed_columns = 1;
  // The feed numbers' column carries the page's name as its heading; it
  // takes the pixels the other columns have to spare.
  page.widths = {39, 31, 37, 22, 32, 36, 39};
  page.Head(0, 0, FeedHead());
  const int heads[] = {140, 97, 142, 121, 143, 78};
  for (int c = 0; c < 6; ++c) page.Head(0, c + 1, StationLabel(heads[c]));
  const bool shown = rows_.Show().shown[kManneBckRow];
  const StationRecord& r = rows_.record(S::kManneBck);
  PageCells cells(page, 1, 1);
  for (int f = 1; f <= 3; ++f) {
    page.Head(f, 0, std::to_string(f));
    cells.set_row_height(kPageRowHeight);
    if (!shown) {
      for (int c = 0; c < 6; ++c) cells.Label();
      continue;
    }
    const int i = f - 1;
    auto tenths = [&](int offset) {
      const int32_t v = r.GetAt(offset, FieldType::kInt16);
      cells.Number(Shown(v, FormatTenths(v)), 5, false);
    };
    auto plain = [&](int offset, FieldType type, int limit) {
      const int32_t v = r.GetAt(offset, type);
      cells.Number(Shown(v, std::to_string(v)), limit, true);
    };
    // For feed i: 16-bit tenths at 10+2i, a signed byte at 18+i, bytes at 22+i and 26+i, then
    // tenths at 30+2i and 38+2i. Only the three byte columns, page columns 2 to 4, are editable.
    tenths(10 + 2 * i);
    plain(18 + i, FieldType::kInt8, 3);
    plain(22 + i, FieldType::kUint8, 2);
    plain(26 + i, FieldType::kUint8, 2);
    tenths(30 + 2 * i);
    tenths(38 + 2 * i);
  }
  return page;
}

EditOutcome StationPage::Store(StationSystem system, int field, int32_t value, bool rebuild) {
  StationRecord& record = rows_.record(system);
  // The copy lets a failed write leave the record as it was.
  const StationRecord before = record;
  record.Set(field, value);
  EditOutcome out;
  if (Status s = rows_.Write(system, field); !s.ok()) {
    record = before;
    out.answer = kEditRefused;
    out.status = std::move(s);
    return out;
  }
  out.show_page = rebuild;
  return out;
}

EditOutcome StationPage::EndEdit(int kind, int row, int column, std::string_view text, bool checked) {
  EditOutcome refused;
  refused.answer = kEditRefused;
  // With no sow shown every edit is refused, as is any edit of a station for which Present is
  // false.
  if (!model_.has_sow()) return refused;
  switch (kind) {
    case kStationKindNedap:
    case kStationKindVelos: {
      const S system = kind == kStationKindNedap ? S::kNedap : S::kVelos;
      const int feeds = kind == kStationKindNedap ? 3 : 5;
      if (!rows_.Present(system)) return refused;
      // The lock check box is page cell (1, 1). Its field gets 1 or 0, and the page is rebuilt.
      if (row == 1 && column == 1) return Store(system, kLockField, checked ? 1 : 0, true);
      if ((row == 1 || row == 2) && column >= 2 && column < 2 + feeds) {
        const std::optional<int32_t> value = Tenths(text);
        if (!value) return refused;
        // Field = (row - 1) x feeds + column + 10. Nedap (1, 2) is field 12 and (2, 4) is 17;
        // Velos (2, 6) is 21.
        return Store(system, (row - 1) * feeds + column + 10, *value, false);
      }
      return refused;
    }
    case kStationKindBigDutchman: {
      if (!rows_.Present(S::kBigDutchman) || row != 0 || column != 1) return refused;
      // Only cell (0, 1), the time factor, takes edits; its leading integer must fit a byte, 0 to
      // 255.
      const int64_t value = LeadingInteger(text);
      if (value < 0 || value > 255) return refused;
      return Store(S::kBigDutchman, kTimeFactorField, static_cast<int32_t>(value), false);
    }
    case kStationKindManneBck: {
      if (!rows_.Present(S::kManneBck) || row < 1 || row > 3 || column < 2 || column > 4) return refused;
      const double value = ParseDecimal(text);
      // Column 2 holds a signed byte and takes -99 to 99; columns 3 and 4 take 0 to 99. The cast
      // cuts the value toward zero.
      const double low = column == 2 ? -99 : 0;
      if (!(value >= low && value <= 99)) return refused;
      // Field = (row - 1) x 4 + column + 5. Row 2, column 2 is field 11, and column 4 is 13.
      return Store(S::kManneBck, (row - 1) * 4 + column + 5, static_cast<int32_t>(value), false);
    }
    default:
      return refused;
  }
}

}  // namespace veltrano::trugo
