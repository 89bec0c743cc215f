/*
 * Maps the 60-byte pen records of the DM6000 file onto the shared pen screen. A descriptor table
 * gives each field's label row, width, offset, kind, edit limit and dirty bit, and the base
 * PenScreenTable does the generic reading and storing. Records split by pen number into a pig view
 * and a sow view, each with its own columns and detail layout. Curve and record-curve fields hold
 * 1-based numbers into the curve names read from the same file by ReadDm6000CurveNames; in the
 * grid they are picked through PickFor and stored through StoreCurve. Status is a 16-bit 1, 2 or
 * 3, shown and edited as a text choice.
 */
#include "handheld/feeding/pens/dm6000_pen_table.h"

#include <algorithm>

#include "handheld/datastore/data_file_set.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

namespace dm6000_pen {
namespace {

using K = PenFieldKind;

// label row, width, offset, kind, decimals, edit limit, dirty bit, filter
// slot, text size, -, read-only.
constexpr std::array<PenFieldDescriptor, 21> kFields = {{
    {91, 32, kPen, K::kInt16, 0, 0, 0, kNoFilter, 0, 0, true},
    {165, 28, 6, K::kText, 0, 1, 0x00001, kNoFilter, 2, 0, false},
    {49, 28, 8, K::kInt16, 0, 3, 0x00002, kNoFilter, 0, 0, false},
    {50, 38, 10, K::kInt16, 0, 3, 0x00004, kNoFilter, 0, 0, false},
    {51, 40, 12, K::kInt16, 0, 1, 0x00008, kNoFilter, 0, 0, false},
    {88, 50, kStatus, K::kInt16, 0, 8, 0x00010, kNoFilter, 0, 0, false},
    {26, 42, 16, K::kFloat, 1, 5, 0x00020, kNoFilter, 0, 0, false},
    {82, 32, 20, K::kInt16, 0, 3, 0x00040, kNoFilter, 0, 0, false},
    {46, 33, 22, K::kInt16, 0, 3, 0x00080, kNoFilter, 0, 0, false},
    {25, 30, 24, K::kInt16, 0, 3, 0x00100, kNoFilter, 0, 0, false},
    {52, 85, kCurve, K::kInt16, 0, 2, 0x00200, kNoFilter, 0, 0, true},
    {104, 28, 28, K::kInt16, 0, 5, 0x00400, kNoFilter, 0, 0, false},
    {54, 85, kRecordCurve, K::kInt16, 0, 5, 0x00800, kNoFilter, 0, 0, true},
    {166, 30, 32, K::kInt16, 0, 5, 0x01000, kNoFilter, 0, 0, false},
    {167, 40, 34, K::kInt16, 0, 5, 0x02000, kNoFilter, 0, 0, false},
    {168, 28, 36, K::kInt16, 0, 5, 0x04000, kNoFilter, 0, 0, false},
    {48, 32, 38, K::kFloat, 2, 5, 0x08000, kNoFilter, 0, 0, true},
    {55, 39, 42, K::kFloat, 2, 5, 0x10000, kNoFilter, 0, 0, true},
    {0, 0, 46, K::kUInt8, 0, 0, 0, kNoFilter, 0, 0, true},
    {47, 34, 20, K::kInt16, 0, 3, 0x00040, 6, 0, 0, false},
    {34, 37, 24, K::kInt16, 0, 3, 0x00100, 8, 0, 0, false},
}};

// The pig view (0) ends in kFieldEnd, a zero-width column. The sow view (1) shows Cycle and
// Piglets, extra descriptors over the same offsets (20, 24) and dirty bits (0x40, 0x100) as Age
// and Count, so an edit in either view changes the same bytes.
const std::vector<int> kViewColumns[2] = {
    {kFieldPen, kFieldDeviation, kFieldSickPercent, kFieldSickDays, kFieldWeight, kFieldAge, kFieldCount,
     kFieldCurve, kFieldGroup, kFieldRecord, kFieldPhase, kFieldPhasePercent, kFieldPm, kFieldFeedUnits,
     kFieldKgTotal, kFieldEnd},
    {kFieldPen, kFieldSort, kFieldDeviation, kFieldSickPercent, kFieldSickDays, kFieldStatus, kFieldSows,
     kFieldPiglets, kFieldCycle, kFieldCurve, kFieldRecord, kFieldFeedUnits, kFieldKgTotal},
};

// Index i holds the text of status i + 1; StoreEdit relies on this order when it maps choices[1]
// and choices[2] back to 2 and 3.
constexpr int kStatusRows[3] = {13, 20, 7};  // text table 7: "Frav.", "Dræg.", "Faret"

// Pen numbers from 1000 up are sow pens; DetailRows splits at the same point (999 and below for
// pigs).
bool SowPen(const PenRecord& r) { return r.I16(kPen) >= kSowPensFrom; }

}  // namespace
}  // namespace dm6000_pen

std::span<const PenFieldDescriptor> Dm6000PenTable::fields() const { return dm6000_pen::kFields; }

// View 1, the sows, takes row 46 of text table 6; any other view takes row 92.
std::string Dm6000PenTable::ViewText(int view) const { return std::string(TableText(6, view == 1 ? 46 : 92)); }

// Any view other than 1 gets the pig columns, so the index stays within the two-entry array.
std::vector<int> Dm6000PenTable::Columns(int view) const { return dm6000_pen::kViewColumns[view == 1 ? 1 : 0]; }

std::string Dm6000PenTable::Label(int field) const {
  using namespace dm6000_pen;
  // kFieldEnd has label row 0 in the descriptors; the empty label keeps the zero-width last column
  // blank.
  return field == kFieldEnd ? std::string() : PenScreenTable::Label(field);
}

// The slots are reset only to be shown, since Lists ignores them. Slot 6 takes -100 after a change
// of view and -99 otherwise.
void Dm6000PenTable::ResetFilters(PenFilters& filters, bool view_changed) const {
  filters = PenFilters{};
  filters.values[3] = -999;
  filters.values[6] = view_changed ? -100 : -99;
}

bool Dm6000PenTable::Lists(const PenRecord& r, int view, const PenFilters& /*filters*/) const {
  using namespace dm6000_pen;
  // Only the pen number decides the view.
  return view == 1 ? SowPen(r) : !SowPen(r);
}

std::vector<std::string> Dm6000PenTable::StatusChoices() {
  using namespace dm6000_pen;
  std::vector<std::string> choices;
  // The texts follow the handheld's current language, so the list is built anew on each call.
  for (int row : kStatusRows) choices.emplace_back(TableText(7, row));
  return choices;
}

std::optional<CurvePick> Dm6000PenTable::PickFor(const PenRecord& r, int field) const {
  using namespace dm6000_pen;
  // Record-curve numbers index all 50 names from the first; curve numbers use a range chosen by
  // pen number.
  if (field == kFieldRecord) return CurvePick{0, 50, kRecordCurve, 0x00800};
  if (field != kFieldCurve) return std::nullopt;
  // Pens numbered up to 1000 take their curves from names 50-69, the
  // others from names 70-79.
  if (r.I16(kPen) <= 1000) return CurvePick{50, 20, kCurve, 0x00200};
  // For example, pen 1200 with curve 3 reads names_[72].
  return CurvePick{70, 10, kCurve, 0x00200};
}

std::string Dm6000PenTable::CurveName(const PenRecord& r, int field) const {
  const std::optional<CurvePick> pick = PickFor(r, field);
  if (!pick) return std::string();
  const int v = r.I16(pick->offset);
  if (v <= 0) return std::string();
  // A number beyond its kind's names would read another kind's name.
  if (v > pick->count || pick->first + v - 1 >= static_cast<int>(names_.size())) return "???";
  return names_[static_cast<size_t>(pick->first + v - 1)];
}

PenCell Dm6000PenTable::ValueCell(const PenRecord& r, int field, bool in_detail) const {
  using namespace dm6000_pen;
  // The base cell comes first. It is adjusted only when the record is long enough for the field,
  // so a short record keeps the base cell unchanged.
  PenCell cell = PenScreenTable::ValueCell(r, field, in_detail);
  const PenFieldDescriptor& f = kFields[static_cast<size_t>(field)];
  if (!r.Holds(f)) return cell;
  // The descriptor's read-only flag makes the cell both grey and read-only: pen, curve, record
  // curve, feed units, kg total and the end column.
  cell.grey = cell.read_only = f.maker_flag;
  if (field == kFieldCurve || field == kFieldRecord) {
    cell.text = CurveName(r, field);
  } else if (field == kFieldStatus) {
    const int v = r.I16(kStatus);
    const std::vector<std::string> choices = StatusChoices();
    // Statuses 2 and 3 show their own text; 1 and any other stored value show the first choice.
    cell.text = choices[static_cast<size_t>(v == 2 || v == 3 ? v - 1 : 0)];
    // The cell carries the whole choice list along with the current text.
    cell.choices = choices;
  }
  return cell;
}

std::vector<PenDetailRow> Dm6000PenTable::DetailRows(const PenRecord& r) const {
  using namespace dm6000_pen;
  // E (-1) marks an empty half of a detail row.
  constexpr int E = -1;
  // Pig pens list growth fields. Sow pens list sows, piglets, status and cycle, with the curves
  // alone on the right.
  if (r.I16(kPen) <= 999) {
    return {{kFieldPen, E},         {kFieldDeviation, E},          {kFieldSickPercent, kFieldSickDays},
            {kFieldWeight, kFieldAge}, {kFieldCount, kFieldCurve}, {kFieldGroup, kFieldRecord},
            {kFieldPhase, kFieldPhasePercent}, {kFieldPm, E},      {kFieldFeedUnits, kFieldKgTotal}};
  }
  return {{kFieldPen, kFieldSort},  {kFieldDeviation, E},         {kFieldSickPercent, kFieldSickDays},
          {kFieldSows, kFieldPiglets}, {kFieldStatus, kFieldCycle}, {E, kFieldCurve},
          {E, kFieldRecord},        {E, E},                       {kFieldFeedUnits, kFieldKgTotal}};
}

PenAction Dm6000PenTable::Activate(const PenRecord& record, int field, const PenPlace& place) const {
  using namespace dm6000_pen;
  // In the grid, where the curve fields are read-only, they are changed through the curve pick
  // list; in the detail they get the base handling.
  if (!place.in_detail && (field == kFieldCurve || field == kFieldRecord)) return PenAction::kPickCurve;
  return PenScreenTable::Activate(record, field, place);
}

PenStoreResult Dm6000PenTable::StoreEdit(PenRecord& r, int field, std::string_view prepared) const {
  using namespace dm6000_pen;
  const PenFieldDescriptor& f = kFields[static_cast<size_t>(field)];
  // Read-only fields, and fields the record is too short for, are refused before anything is
  // written.
  if (f.maker_flag || !r.Holds(f)) return {};
  PenStoreResult result;
  if (field == kFieldStatus) {
    const std::vector<std::string> choices = StatusChoices();
    // An unknown text falls back to 1; only an exact match with the second or third choice stores
    // 2 or 3.
    int16_t value = 1;
    if (prepared == choices[1]) value = 2;
    if (prepared == choices[2]) value = 3;
    r.SetI16(kStatus, value);
    // The 4 is the byte size of this file's change word, as change_word_size returns.
    r.MarkChanged(4, f.change_bit);
    result.stored = true;
  } else {
    result = PenScreenTable::StoreEdit(r, field, prepared);
  }
  // The pen number and "Sort" decide the detail's layout.
  result.rebuild = result.stored && (field == kFieldPen || field == kFieldSort);
  return result;
}

// Writes the picked number at the pick's offset and sets that field's dirty bit: 0x00200 for the
// curve, 0x00800 for the record curve.
void Dm6000PenTable::StoreCurve(PenRecord& r, const CurvePick& pick, int16_t number) const {
  r.SetI16(pick.offset, number);
  r.MarkChanged(4, pick.bit);
}

std::vector<std::string> ReadDm6000CurveNames(const DataFileSet& files) {
  using namespace dm6000_pen;
  std::vector<std::string> names;
  RandomAccessFile* file = files.file(DataFileId::kDm6000);
  if (file == nullptr) return names;
  std::string bytes(static_cast<size_t>(kCurveNames) * kCurveNameSize, '\0');
  // The names start at byte 12; a failed read also leaves the list empty.
  const Result<size_t> read = file->ReadAt(12, bytes.data(), bytes.size());
  if (!read.ok()) return names;
  // Only whole 16-byte names are taken from what was read. A read of 1000 bytes yields 62 names
  // and drops the last 8 bytes.
  for (size_t k = 0; k + kCurveNameSize <= *read; k += kCurveNameSize) {
    // 16 bytes, no terminator needed.
    const std::string name = bytes.substr(k, kCurveNameSize);
    // A name ends at its first NUL, or keeps all 16 bytes when it has none.
    names.push_back(name.substr(0, name.find('\0')));
  }
  return names;
}

}  // namespace veltrano::trugo
