/*
 * Describes the DM5020 pen records to the pen screen, where the pen type in the status byte
 * decides which view lists a pen, which cells are blank or read-only, where its curve lives and
 * how the detail page is laid out. In halves mode a pen's count and weight show the combined A and
 * B values and are edited in a sub-grid that writes each half. Every stored edit sets a bit in the
 * change word, or a mark bit for the two late fields.
 */
#include "handheld/feeding/pens/dm5020_pen_table.h"

#include <array>
#include <cstdio>

#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

namespace dm5020_pen {
namespace {

using K = PenFieldKind;

// label row, width, offset, kind, decimals, edit limit, change bit, filter
// slot, text size, DM5020 kind, curve flag.
constexpr std::array<PenFieldDescriptor, 19> kFields = {{
    {37, 48, 48, K::kInt16, 0, 4, 0, kNoFilter, 0, kKindWord, false},
    {46, 33, 31, K::kInt8, 0, 2, 0x0002, kNoFilter, 0, kKindByte, false},
    {47, 30, 32, K::kInt16, 0, 4, 0x0010, 0, 0, kKindWord, false},
    {25, 28, 4, K::kUInt8, 0, 3, 0x0001, kNoFilter, 0, kKindCount, false},
    {45, 38, 6, K::kFloat, 1, 5, 0x0004, 1, 0, kKindWeight, false},
    {48, 38, 20, K::kFloat, 2, 5, 0x1000, kNoFilter, 0, kKindFloat, true},
    {49, 28, 24, K::kInt16, 0, 3, 0x0020, 2, 0, kKindWord, false},
    {50, 38, 26, K::kFloat, 0, 3, 0x0040, 3, 0, kKindFloat, false},
    {51, 40, 30, K::kInt8, 0, 2, 0x0200, 4, 0, kKindByte, false},
    {57, 34, 42, K::kInt16, 0, 4, 0x4000, kNoFilter, 0, kKindWord, false},
    {52, 38, 14, K::kInt8, 0, 1, 0x0080, 5, 0, kKindCurve, false},
    {53, 30, 16, K::kInt8, 0, 1, 0x0800, 6, 0, kKindByte, true},
    {54, 30, 18, K::kInt8, 0, 1, 0x0400, 7, 0, kKindByte, true},
    {55, 48, 34, K::kFloat, 0, 6, 0x8000, kNoFilter, 0, kKindFloat, false},
    {58, 48, 44, K::kFloat, 0, 6, 0x2000, kNoFilter, 0, kKindFloat, false},
    {56, 44, 38, K::kFloat, 1, 4, 0x0008, kNoFilter, 0, kKindFloat, false},
    {39, 48, 2, K::kUInt8, 0, 0, 0, kNoFilter, 0, kKindPenType, false},
    // The two late fields have no bit in the change word; see kMarks.
    {158, 38, 50, K::kFloat, 1, 5, 0, kNoFilter, 0, kKindFloat, false},
    {159, 34, 54, K::kInt16, 0, 4, 0, kNoFilter, 0, kKindWord, false},
}};

// Entries are descriptor indices, e.g. 15 is the float at offset 38 and 16 the pen type; view 0
// leaves out only the field at offset 42 and the two late fields.
const std::vector<int> kViewColumns[4] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 13, 15, 16},
    {0, 3, 4, 5, 6, 7, 8, 10, 11, 12, 16},
    {0, 15, 14, 13, 10, 11, 16},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 16},
};

// Pen type with "no type" shown as MULTI.
int ShownType(const PenRecord& record) {
  const int t = PenType(record.U8(kStatus));
  // Type 0 is shown as type 5, so the blank, read-only and detail rules never see a 0.
  return t == 0 ? 5 : t;
}

bool HasCurve(const PenRecord& record, int t) {
  if (t == 1) return record.I8(kCurveNorm) != 0;
  if (t >= 3 && t <= 5) return record.I8(kCurveOther) != 0;
  // Pen types other than 1 and 3..5 count as having a curve, so their curve-flagged fields stay
  // read-only.
  return true;
}

// The curve's place and change bit: a NORM pen keeps it at offset 14, every
// other pen at 15 with the bit one place left.
int CurveOffset(int t) { return t == 1 ? kCurveNorm : kCurveOther; }

std::string Printf(const char* format, auto... args) {
  char text[48];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace
}  // namespace dm5020_pen

std::span<const PenFieldDescriptor> Dm5020PenTable::fields() const { return dm5020_pen::kFields; }

std::string Dm5020PenTable::ViewText(int view) const {
  if (view == 0) return std::string(TableText(4, 0));
  // Views 1-3 use the same text rows as the pen type names in PenTypeText.
  return std::string(TableText(6, 58 + view));
}

std::vector<int> Dm5020PenTable::Columns(int view) const {
  using namespace dm5020_pen;
  if (view < 0 || view > 3) return kViewColumns[0];
  return kViewColumns[view];
}

void Dm5020PenTable::ResetFilters(PenFilters& filters, bool /*view_changed*/) const {
  filters = PenFilters{};
  // Slots 0 and 3 are lower bounds in Lists, so these negative starts still list pens whose values
  // there are negative.
  filters.values[0] = -999;
  filters.values[3] = -99;
}

bool Dm5020PenTable::Lists(const PenRecord& r, int view, const PenFilters& filters) const {
  using namespace dm5020_pen;
  const int t = PenType(r.U8(kStatus));
  const auto& f = filters.values;
  // View 0 lists every type and each other view its own type; untyped pens (0) also appear in
  // views 1 and 3, and type 4 also in view 3.
  bool listed = view == 0 || t == view || (view == 1 && t == 0) || (view == 3 && (t == 0 || t == 4));
  if (!listed) return false;
  if (static_cast<double>(r.I16(32)) < f[0]) return false;
  if (static_cast<double>(r.F32(kWeightA)) < f[1]) return false;
  const double deviation = r.I16(24);
  // The deviation filter works by sign: -5 keeps deviations of -5 or below, 5 keeps 5 or above,
  // and 0 is off.
  if (f[2] < 0 && deviation > f[2]) return false;
  if (f[2] > 0 && deviation < f[2]) return false;
  if (static_cast<double>(r.F32(26)) < f[3]) return false;
  if (static_cast<double>(r.I8(30)) < f[4]) return false;
  // A curve filter reads offset 14 for type 1 and offset 15 for types above 2; pens of type 0 or 2
  // are dropped whenever it is set.
  if (f[5] != 0) {
    if (t == 1) {
      if (r.I8(kCurveNorm) != f[5]) return false;
    } else if (t > 2) {
      if (r.I8(kCurveOther) != f[5]) return false;
    } else {
      return false;
    }
  }
  if (f[6] != 0 && r.I8(16) != f[6]) return false;
  if (f[7] != 0 && r.I8(18) != f[7]) return false;
  return true;
}

bool Dm5020PenTable::InHalves(const PenRecord& record) const {
  return halves_mode_ && record.U8(dm5020_pen::kStatus) == 1;
}

int Dm5020PenTable::HalvesCount(const PenRecord& r) { return r.U8(dm5020_pen::kCountA) + r.U8(dm5020_pen::kCountB); }

float Dm5020PenTable::HalvesWeight(const PenRecord& r) {
  using namespace dm5020_pen;
  const float a = r.U8(kCountA);
  const float b = r.U8(kCountB);
  // Both halves empty gives 0 rather than a division by zero; otherwise a count-weighted mean,
  // e.g. 3 at 20.0 and 1 at 24.0 give 84 / 4 = 21.0.
  if (a + b == 0) return 0.0f;
  return (a * r.F32(kWeightA) + b * r.F32(kWeightB)) / (a + b);
}

std::string Dm5020PenTable::PenTypeText(uint8_t status) {
  int t = dm5020_pen::PenType(status);
  if (t == 0) t = 5;
  const std::string name = std::string(TableText(6, 58 + t));
  // A nonzero high nibble, as in status 17, adds the M prefix to every type name except the one
  // shown for type 5.
  if (status / 16 != 0 && t != 5) return "M" + name;
  return name;
}

bool Dm5020PenTable::IsBlank(int d, int t, bool in_detail) const {
  using namespace dm5020_pen;
  // The pen number always shows in the detail page; otherwise the first three descriptors are
  // blank for types 1 and 2, the field at offset 38 for every type but 2, and every descriptor
  // below 10 for type 2.
  if (in_detail && d == kFieldPen) return false;
  if (d <= 2 && t < 3) return true;
  if (d == kFieldManualKg && t != 2) return true;
  return d < 10 && t == 2;
}

bool Dm5020PenTable::IsReadOnly(const PenRecord& r, int d, int t, bool in_detail) const {
  using namespace dm5020_pen;
  // Any one rule locks the cell: curve-flagged fields while a curve is set, the type and pen days
  // always, the weight for types 3 and 4, descriptors 1-3 for type 4, the pen in the detail page,
  // and halved counts and weights, which the sub-grid edits instead.
  if (kFields[static_cast<size_t>(d)].maker_flag && HasCurve(r, t)) return true;
  if (d == kFieldType || d == kFieldPenDays) return true;
  if (d == kFieldWeight && (t == 3 || t == 4)) return true;
  if (t == 4 && d >= 1 && d <= 3) return true;
  if (in_detail && d == kFieldPen) return true;
  const int kind = kFields[static_cast<size_t>(d)].maker_kind;
  return (kind == kKindCount || kind == kKindWeight) && InHalves(r);
}

PenCell Dm5020PenTable::ValueCell(const PenRecord& r, int d, bool in_detail) const {
  using namespace dm5020_pen;
  const PenFieldDescriptor& f = kFields[static_cast<size_t>(d)];
  const int t = ShownType(r);
  PenCell cell;
  cell.field = d;
  cell.edit_limit = f.edit_limit;
  // A field beyond the record (the late fields of 50-byte records) is shown
  // as a blank cell and never written.
  if (!r.Holds(f) || IsBlank(d, t, in_detail)) {
    cell.grey = cell.read_only = true;
    return cell;
  }
  cell.grey = cell.read_only = IsReadOnly(r, d, t, in_detail);
  switch (f.maker_kind) {
    case kKindCurve:
      cell.text = std::to_string(r.I8(CurveOffset(t)));
      break;
    case kKindFloat:
      // Feed units of 10 or more lose one decimal, e.g. 12.345 with two decimals shows as 12.3.
      if (d == kFieldFeedUnits && f.decimals > 0 && r.F32(f.offset) >= 10.0f) {
        cell.text = Printf("%.*f", f.decimals - 1, static_cast<double>(r.F32(f.offset)));
      } else {
        cell.text = FieldText(r, f);
      }
      break;
    case kKindPenType:
      cell.text = PenTypeText(r.U8(kStatus));
      break;
    case kKindCount:
      // In halves mode the cell shows the sum of both counts instead of the stored field.
      cell.text = InHalves(r) ? std::to_string(HalvesCount(r)) : FieldText(r, f);
      break;
    case kKindWeight:
      cell.text = InHalves(r) ? Printf("%.*f", f.decimals, static_cast<double>(HalvesWeight(r))) : FieldText(r, f);
      break;
    default:
      cell.text = FieldText(r, f);
      break;
  }
  return cell;
}

std::vector<PenDetailRow> Dm5020PenTable::DetailRows(const PenRecord& r) const {
  using namespace dm5020_pen;
  const int t = ShownType(r);
  // E marks an empty cell; the third value is 18 for field rows and 9 for the one row after the
  // header.
  constexpr int E = -1;
  std::vector<PenDetailRow> rows;
  auto add = [&rows](int left, int right) { rows.push_back({left, right, 18}); };
  add(kFieldPen, kFieldType);
  rows.push_back({E, E, 9});
  // Type 1 pens get no sows or cycle day, type 2 pens only the field at offset 38 and the three
  // totals, and all other types the full layout.
  if (t == 1) {
    add(E, kFieldCurve);
    add(E, kFieldPlan);
    add(kFieldCount, kFieldRecord);
    add(kFieldWeight, kFieldFeedUnits);
    add(kFieldDeviation, kFieldFeedDays);
    add(kFieldSickPercent, kFieldKgTotal);
    add(kFieldSickDays, kFieldFuTotal);
  } else if (t == 2) {
    add(kFieldManualKg, E);
    add(E, E);
    add(E, E);
    add(E, E);
    add(E, kFieldFeedDays);
    add(E, kFieldKgTotal);
    add(E, kFieldFuTotal);
  } else {
    add(kFieldSows, kFieldCurve);
    add(kFieldCycleDay, kFieldPlan);
    add(kFieldCount, kFieldRecord);
    add(kFieldWeight, kFieldFeedUnits);
    add(kFieldDeviation, kFieldFeedDays);
    add(kFieldSickPercent, kFieldKgTotal);
    add(kFieldSickDays, kFieldFuTotal);
  }
  if (r.length() > 50) add(kFieldFeedTime, kFieldPenDays);
  return rows;
}

std::array<int, 2> Dm5020PenTable::DetailFocus(bool single_pen) const {
  if (single_pen) return {7, 1};
  return {2, 1};
}

PenAction Dm5020PenTable::Activate(const PenRecord& r, int d, const PenPlace& place) const {
  using namespace dm5020_pen;
  // Only a type 4 pen's sows cell opens the sows-in-pen action, and not in the second data set; in
  // the list that cell is column 1, in the detail page row 2, column 1.
  const bool sows_cell = place.in_detail ? (place.row == 2 && place.column == 1) : place.column == 1;
  if (sows_cell && PenType(r.U8(kStatus)) == 4) {
    return second_data_set_ ? PenAction::kNothing : PenAction::kSowsInPen;
  }
  const int kind = kFields[static_cast<size_t>(d)].maker_kind;
  if ((kind == kKindCount || kind == kKindWeight) && InHalves(r)) return PenAction::kOpenSubGrid;
  return place.in_detail ? PenAction::kNothing : PenAction::kOpenDetail;
}

PenStoreResult Dm5020PenTable::StoreEdit(PenRecord& r, int d, std::string_view prepared) const {
  using namespace dm5020_pen;
  const PenFieldDescriptor& f = kFields[static_cast<size_t>(d)];
  PenStoreResult result;
  if (!r.Holds(f) || f.maker_kind == kKindPenType) return result;
  const int t = PenType(r.U8(kStatus));
  uint32_t bit = f.change_bit;
  if (f.maker_kind == kKindCurve) {
    const int offset = CurveOffset(t);
    r.SetI8(offset, static_cast<int8_t>(TypedWhole(prepared, INT8_MIN, INT8_MAX)));
    // A curve stored at offset 15 marks the bit one place left, e.g. 0x0080 becomes 0x0100.
    if (offset != kCurveNorm) bit <<= 1;
  } else {
    StoreFieldText(r, f, prepared);
  }
  result.stored = true;
  // After a sows edit on a pen with status 16 or more, the status becomes 19 with sows, 17 with
  // only A animals and 16 when empty, and the screen rebuilds, since PenTypeText and Lists read
  // that status.
  if (d == kFieldSows && r.U8(kStatus) >= 16) {
    // A mixed pen: whether it holds sows, other animals or nothing.
    const uint8_t status = r.I8(f.offset) != 0 ? 19 : (r.U8(kCountA) != 0 ? 17 : 16);
    r.SetU8(kStatus, status);
    result.rebuild = true;
  }
  // The two late fields have change bit 0, so they set a mark bit in the byte at kMarks instead of
  // the change word.
  if (d == kFieldFeedTime) {
    r.SetU8(kMarks, r.U8(kMarks) | kFeedTimeMark);
  } else if (d == kFieldPenDays) {
    r.SetU8(kMarks, r.U8(kMarks) | kPenDaysMark);
  } else {
    r.MarkChanged(2, bit);
  }
  return result;
}

std::vector<std::vector<PenCell>> Dm5020PenTable::SubGridCells(const PenRecord& r) const {
  using namespace dm5020_pen;
  auto fixed = [](std::string text) {
    PenCell c;
    c.text = std::move(text);
    c.grey = c.read_only = true;
    return c;
  };
  auto value = [](std::string text, int limit) {
    PenCell c;
    c.text = std::move(text);
    c.edit_limit = limit;
    return c;
  };
  auto half = [&](const char* name, int count_offset, int weight_offset) {
    return std::vector<PenCell>{
        fixed(name), value(std::to_string(r.U8(count_offset)), 2),
        value(Printf("%.*f", 1, static_cast<double>(r.F32(weight_offset))), 5)};
  };
  // Row 0 holds the count and weight headings (label rows 25 and 45, as in those descriptors),
  // rows 1 and 3 the A and B halves, and row 2 is a blank spacer; the count cell has edit limit 2,
  // the weight one decimal and limit 5.
  return {
      {fixed(""), fixed(std::string(TableText(6, 25))), fixed(std::string(TableText(6, 45)))},
      half("A", kCountA, kWeightA),
      {fixed(""), fixed(""), fixed("")},
      half("B", kCountB, kWeightB),
  };
}

PenStoreResult Dm5020PenTable::StoreSubGridEdit(PenRecord& r, int row, int column, std::string_view prepared) const {
  using namespace dm5020_pen;
  PenStoreResult result;
  if (row != 1 && row != 3) return result;
  if (column == 1) {
    // The count is parsed within 0..255 and marks 0x0001, the count descriptor's bit.
    r.SetU8(row == 1 ? kCountA : kCountB, static_cast<uint8_t>(TypedWhole(prepared, 0, 255)));
    r.MarkChanged(2, 0x0001);
    result.stored = true;
  } else if (column == 2) {
    // A copy of the weight descriptor with its offset moved to the half keeps the same parsing and
    // decimals for A and B, and marks 0x0004, the weight descriptor's bit.
    PenFieldDescriptor weight = kFields[kFieldWeight];
    weight.offset = row == 1 ? kWeightA : kWeightB;
    StoreFieldText(r, weight, prepared);
    r.MarkChanged(2, 0x0004);
    result.stored = true;
  }
  return result;
}

}  // namespace veltrano::trugo
