/*
 * Describes the Big Dutchman pen records to the shared pen screen: one descriptor per field, the
 * columns of three views, which records each view lists and when a cell turns read-only. The base
 * PenScreenTable formats and stores the values; this table overrides only the parts decided by the
 * curves, the lock bytes, the sow byte and the animal count. Because those bytes steer other
 * cells, every stored edit asks for a rebuild.
 */
#include "handheld/feeding/pens/big_dutchman_pen_table.h"

#include "handheld/feeding/pens/numbered_label.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

namespace big_dutchman_pen {
namespace {

using K = PenFieldKind;

// label row, width, offset, kind, decimals, edit limit, change bit, filter
// slot, text size, read-only rule, -.
constexpr std::array<PenFieldDescriptor, 14> kFields = {{
    {120, 37, kMix1, K::kUInt8, 0, 3, 0x0001, 0, 0, 2, false},
    {120, 37, kMix2, K::kUInt8, 0, 3, 0x0002, 1, 0, 3, false},
    {52, 40, kCurve1, K::kUInt8, 0, 2, 0x0004, 2, 0, 8, false},
    {52, 40, kCurve2, K::kUInt8, 0, 2, 0x0008, 3, 0, 0, false},
    {49, 28, 6, K::kText, 0, 5, 0x0010, kNoFilter, 6, 0, false},
    {121, 32, 12, K::kUInt8, 0, 4, 0x0020, kNoFilter, 0, 4, false},
    {122, 36, 13, K::kInt8, 0, 4, 0x0040, kNoFilter, 0, 0, false},
    {123, 36, kAnimals, K::kUInt8, 0, 4, 0x0080, kNoFilter, 0, 5, false},
    {124, 32, kSkip, K::kUInt8, 0, 4, 0x0100, 4, 0, 0, false},
    {45, 36, 17, K::kFloat, 1, 6, 0x0200, kNoFilter, 0, 6, false},
    {46, 33, kSows, K::kUInt8, 0, 4, 0x0400, kNoFilter, 0, 7, false},
    {125, 42, 22, K::kUInt8, 0, 4, 0x0800, kNoFilter, 0, 7, false},
    {37, 48, kPen, K::kInt16, 0, 4, 0, kNoFilter, 0, 1, false},
    {48, 36, 26, K::kFloat, 2, 6, 0x1000, kNoFilter, 0, 9, false},
}};

// View 0 shows all 14 fields; view 1 drops the animals and the weight, and view 2 drops the sows
// and the piglets, matching the pens that Lists keeps for each view.
const std::vector<int> kViewColumns[3] = {
    {kFieldPen, kFieldSows, kFieldPiglets, kFieldAnimals, kFieldWeight, kFieldFeedUnits, kFieldMix1, kFieldCurve1,
     kFieldMix2, kFieldCurve2, kFieldDeviation, kFieldDays, kFieldReduction, kFieldSkip},
    {kFieldPen, kFieldSows, kFieldPiglets, kFieldFeedUnits, kFieldMix1, kFieldCurve1, kFieldMix2, kFieldCurve2,
     kFieldDeviation, kFieldDays, kFieldReduction, kFieldSkip},
    {kFieldPen, kFieldAnimals, kFieldWeight, kFieldFeedUnits, kFieldMix1, kFieldCurve1, kFieldMix2, kFieldCurve2,
     kFieldDeviation, kFieldDays, kFieldReduction, kFieldSkip},
};

// The five equality filters: slot k against its field.
constexpr int kFilterOffsets[5] = {kMix1, kMix2, kCurve1, kCurve2, kSkip};

}  // namespace
}  // namespace big_dutchman_pen

std::span<const PenFieldDescriptor> BigDutchmanPenTable::fields() const { return big_dutchman_pen::kFields; }

std::string BigDutchmanPenTable::ViewText(int view) const {
  // Views 1 and 2 return fixed literal names; only view 0 takes its name from the text table.
  switch (view) {
    case 1: return "S\xF8" "er";  // fixed, not translated
    case 2: return "Grise";
    default: return std::string(TableText(4, 0));
  }
}

std::vector<int> BigDutchmanPenTable::Columns(int view) const {
  using namespace big_dutchman_pen;
  // Any view outside 0..2 falls back to the full column set.
  return kViewColumns[view >= 0 && view < 3 ? view : 0];
}

std::string BigDutchmanPenTable::Label(int field) const {
  using namespace big_dutchman_pen;
  // "Mix" and "Kurve": 1 for the first of each pair, 2 for the second.
  const int number = field == kFieldMix2 || field == kFieldCurve2 ? 2 : 1;
  // Mix 1 and 2 share label row 120 and Curve 1 and 2 share row 52, so the number is what tells
  // each pair apart.
  return NumberedLabel(kFields[static_cast<size_t>(field)].label_row, number);
}

bool BigDutchmanPenTable::Lists(const PenRecord& r, int view, const PenFilters& filters) const {
  using namespace big_dutchman_pen;
  // View 1 keeps pens with sows; view 2 keeps pens without sows but with a positive animal count;
  // view 0 keeps every pen.
  if (view == 1 && r.U8(kSows) == 0) return false;
  if (view == 2 && (r.U8(kSows) != 0 || r.I16(kAnimals) <= 0)) return false;
  for (int slot = 0; slot < 5; ++slot) {
    const double wanted = filters.values[static_cast<size_t>(slot)];
    // A filter value of 0 is off; otherwise the byte must match exactly, e.g. slot 2 set to 5
    // keeps only pens whose Curve 1 byte is 5.
    if (wanted != 0 && static_cast<double>(r.U8(kFilterOffsets[slot])) != wanted) return false;
  }
  return true;
}

bool BigDutchmanPenTable::IsReadOnly(const PenRecord& r, int rule) {
  using namespace big_dutchman_pen;
  const int k1 = r.U8(kCurve1);
  const int k2 = r.U8(kCurve2);
  const bool locked_b = r.U8(kLockB) != 0;
  // Example with Curve 1 = 3 and lock B clear: rules 2, 7 and 9 lock Mix 1, the sows, the piglets
  // and the feed units, while rules 4 and 6 leave the days and the weight editable. Rule 0 and
  // unknown rules never lock a cell.
  switch (rule) {
    case 1: return true;
    case 2: return k1 != 0 || locked_b;
    case 3: return k2 != 0 || locked_b;
    case 4: return k1 == 0 || locked_b;
    case 5: return k1 == 10 || k1 == 11;
    case 6: return k1 == 0 || k1 >= 7 || locked_b;
    case 7: return k1 < 10;
    case 8: return r.U8(kLockA) != 0;
    case 9: return k1 != 0 || r.U8(kMix1) == 0 || r.I16(kAnimals) == 0 || locked_b;
    default: return false;
  }
}

PenCell BigDutchmanPenTable::ValueCell(const PenRecord& r, int field, bool in_detail) const {
  using namespace big_dutchman_pen;
  PenCell cell = PenScreenTable::ValueCell(r, field, in_detail);
  const PenFieldDescriptor& f = kFields[static_cast<size_t>(field)];
  // Only fields the record is long enough to hold get the rule; any other cell keeps what the base
  // cell set.
  if (r.Holds(f)) cell.grey = cell.read_only = IsReadOnly(r, f.maker_kind);
  return cell;
}

std::vector<PenDetailRow> BigDutchmanPenTable::DetailRows(const PenRecord& /*record*/) const {
  using namespace big_dutchman_pen;
  // The record is ignored: every pen gets the same seven rows.
  return {{kFieldPen, kFieldFeedUnits},   {kFieldSows, kFieldPiglets},   {kFieldAnimals, kFieldSkip},
          {kFieldMix1, kFieldCurve1},     {kFieldMix2, kFieldCurve2},    {kFieldDeviation, kFieldDays},
          {kFieldReduction, kFieldWeight}};
}

PenStoreResult BigDutchmanPenTable::StoreEdit(PenRecord& record, int field, std::string_view prepared) const {
  using namespace big_dutchman_pen;
  if (field == kFieldPen) return {};  // the key is never edited
  PenStoreResult result = PenScreenTable::StoreEdit(record, field, prepared);
  // Setting rebuild whenever a value is stored means that, for example, changing Curve 1 from 0 to
  // 3 locks Mix 1 at once.
  result.rebuild = result.stored;
  return result;
}

}  // namespace veltrano::trugo
