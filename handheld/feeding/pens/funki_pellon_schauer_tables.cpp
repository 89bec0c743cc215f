/*
 * Three small pen tables, for Funki, Pellon and Schauer files, each give PenScreenTable a constant
 * descriptor array. They override only their views, columns, filter reset, listing test and detail
 * layout, and leave the rest to the base table. Each Lists reads raw record offsets that mirror
 * its descriptors and compares them with the filter slots through Slot and Matches, either as an
 * equality with a value meaning any or as a lower bound. Pellon adds a text filter on its group
 * field; Schauer labels its fields by parity and asks for a rebuild after a weight or days edit.
 */
#include "handheld/feeding/pens/funki_pellon_schauer_tables.h"

#include "handheld/feeding/pens/numbered_label.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

namespace {

using K = PenFieldKind;

// label row, width, offset, kind, decimals, edit limit, change bit, filter
// slot, text size.
constexpr std::array<PenFieldDescriptor, 19> kFunkiFields = {{
    {37, 48, 2, K::kInt16, 0, 4, 0, kNoFilter},
    {47, 30, 4, K::kInt16, 0, 4, 0x0001, kNoFilter},
    {45, 38, 6, K::kFloat, 1, 5, 0x0002, kNoFilter},
    {46, 33, 10, K::kInt8, 0, 2, 0x0004, kNoFilter},
    {25, 28, 11, K::kInt16, 0, 3, 0x0008, kNoFilter},
    {94, 37, 13, K::kInt8, 0, 1, 0, 2},
    {95, 28, 14, K::kInt8, 0, 2, 0x0010, 5},
    {49, 28, 15, K::kInt8, 0, 2, 0x0020, 4},
    {96, 38, 16, K::kFloat, 1, 6, 0, kNoFilter},
    {97, 35, 20, K::kFloat, 0, 6, 0, kNoFilter},
    {98, 32, 24, K::kInt16, 0, 3, 0, kNoFilter},
    {99, 38, 26, K::kInt8, 0, 1, 0, kNoFilter},
    {100, 48, 27, K::kFloat, 1, 7, 0, kNoFilter},
    {101, 42, 31, K::kFloat, 2, 6, 0x0040, kNoFilter},
    {102, 22, 35, K::kInt8, 0, 1, 0x0080, kNoFilter},
    {103, 28, 36, K::kInt8, 0, 1, 0, kNoFilter},
    {104, 28, 37, K::kInt16, 0, 3, 0x0100, kNoFilter},
    {52, 38, 39, K::kInt8, 0, 1, 0x0200, 3},
    // "MultiF": the rest of the record, read up to its terminator within it.
    {105, 104, 40, K::kText, 0, 14, 0, kNoFilter, FunkiPenTable::kRecordSize - 40},
}};

// Field 0 is a zero-width, unlabelled copy of the pen number at offset 4. Fields 1, 2, 4, 5, 6 and
// 10 feed filter slots 0 to 4 and 6 of Lists. Slot 5 belongs to the group text, which is held in
// PenFilters::text.
constexpr std::array<PenFieldDescriptor, 11> kPellonFields = {{
    {37, 0, 4, K::kInt16, 0, 3, 0, kNoFilter},  // the hidden pen-number column
    {160, 20, 2, K::kInt8, 0, 1, 0, 0},
    {161, 23, 3, K::kInt8, 0, 1, 0, 1},
    {37, 48, 4, K::kInt16, 0, 3, 0, kNoFilter},
    {52, 36, 6, K::kInt8, 0, 3, 0x01, 2},
    {121, 34, 7, K::kInt16, 0, 3, 0x02, 3},
    {31, 34, 9, K::kInt16, 0, 3, 0x04, 4},
    {162, 34, 11, K::kInt16, 0, 3, 0x08, kNoFilter},
    {163, 34, 13, K::kInt16, 0, 3, 0x10, kNoFilter},
    // "Grp": at most 2 characters and the terminator; its filter (the slot
    // between "Antal" and "Afv") is the filter text.
    {104, 28, 15, K::kText, 0, 2, 0x20, 5, 3},
    {49, 28, 18, K::kInt16, 0, 5, 0x40, 6},
}};

// The weight at offset 6 is a 32-bit count of thousandths shown with one decimal; Lists divides it
// by 1000 before comparing it with slot 1.
constexpr std::array<PenFieldDescriptor, 10> kSchauerFields = {{
    {37, 48, 2, K::kInt16, 0, 3, 0, kNoFilter},
    {31, 36, 4, K::kInt16, 0, 3, 0x0002, 0},
    {45, 42, 6, K::kThousandths, 1, 6, 0x0004, 1},
    {121, 36, 10, K::kInt16, 0, 4, 0x0008, 2},
    {52, 40, 12, K::kInt16, 0, 3, 0x0010, 3},
    {104, 36, 14, K::kInt16, 0, 3, 0x0020, 4},
    {152, 36, 16, K::kInt16, 0, 5, 0x0040, kNoFilter},
    {126, 36, 18, K::kInt16, 0, 5, 0x0080, kNoFilter},
    {153, 36, 20, K::kInt16, 0, 5, 0x0100, kNoFilter},
    {154, 37, 22, K::kInt16, 0, 5, 0x0200, kNoFilter},
}};

// Reads a filter slot as a double, the type every comparison in Lists uses.
double Slot(const PenFilters& f, int slot) { return f.values[static_cast<size_t>(slot)]; }

// "Slot is 0 (or the value that means any), or the field equals it."
bool Matches(double field, double slot, double any) { return slot == any || field == slot; }

// The overview view's name, row 0 of text table 4, is shared by all three tables.
std::string OverviewName() { return std::string(TableText(4, 0)); }

}  // namespace

// --- Funki --------------------------------------------------------------

std::span<const PenFieldDescriptor> FunkiPenTable::fields() const { return kFunkiFields; }

// View 1 lists pens with sows, view 2 the pigs, and any other view the overview.
std::string FunkiPenTable::ViewText(int view) const {
  // "Søer" and "Grise" are fixed Danish texts here.
  switch (view) {
    // The literal is split so the escape \xF8 ends before the hex digit e; written as \xF8er it
    // would read as one escape.
    case 1: return "S\xF8" "er";
    case 2: return "Grise";
    default: return OverviewName();
  }
}

std::vector<int> FunkiPenTable::Columns(int view) const {
  std::vector<int> columns = {kFieldPen,  kFieldSows,  kFieldCount, kFieldWeight, kFieldCycle, kFieldBlend, kFieldDay,
                              kFieldDeviation, kFieldCurve, kFieldGroup, kFieldSec, kFieldDoKg, kFieldDevPercent,
                              kFieldSdy,  kFieldUnit,  kFieldSum,   kFieldFixKg,  kFieldVs,    kFieldMultiF};
  // The pig view (2) drops the sows column at index 1; otherwise the views share the full list.
  if (view == 2) columns.erase(columns.begin() + 1);
  return columns;
}

void FunkiPenTable::ResetFilters(PenFilters& filters, bool /*view_changed*/) const {
  filters = PenFilters{};
  // Slot 0 resets to -999, and slot 4 to -99, the floor Lists compares with the byte at offset 15.
  filters.values[0] = -999;
  filters.values[4] = -99;
}

bool FunkiPenTable::Lists(const PenRecord& r, int view, const PenFilters& filters) const {
  // View 1 needs sows (the signed byte at 10) above 0. View 2 needs no sows and a count (16-bit at
  // 11) above 0. Then slots 2 and 3 must equal the bytes at 13 and 39 unless the slot is 0, so
  // slot 2 = 3 lists only pens whose byte at 13 is 3.
  const int sows = r.I8(10);
  if (view == 1 && sows <= 0) return false;
  if (view == 2 && (sows != 0 || r.I16(11) <= 0)) return false;
  // "Dg" (slot 5) is shown and kept but not tested, as on the desktop.
  return Matches(r.I8(13), Slot(filters, 2), 0) && Matches(r.I8(39), Slot(filters, 3), 0) &&
         r.I8(15) >= Slot(filters, 4);
}

std::vector<PenDetailRow> FunkiPenTable::DetailRows(const PenRecord& /*record*/) const {
  // The detail has the same nine rows for every record.
  return {{kFieldPen, kFieldVs},       {kFieldSows, kFieldSec},     {kFieldCount, kFieldGroup},
          {kFieldWeight, kFieldFixKg}, {kFieldCycle, kFieldDoKg},   {kFieldCurve, kFieldDevPercent},
          {kFieldBlend, kFieldSdy},    {kFieldDeviation, kFieldSum}, {kFieldDay, kFieldMultiF}};
}

// --- Pellon -------------------------------------------------------------

std::span<const PenFieldDescriptor> PellonPenTable::fields() const { return kPellonFields; }

// View 1 takes row 92 of text table 6; others take the overview name.
std::string PellonPenTable::ViewText(int view) const { return view == 1 ? std::string(TableText(6, 92)) : OverviewName(); }

std::vector<int> PellonPenTable::Columns(int view) const {
  // View 1 shows all 11 fields; the overview leaves out fields 7 and 8.
  if (view == 1) return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  return {0, 1, 2, 3, 4, 5, 6, 9, 10};
}

std::string PellonPenTable::Label(int field) const {
  // The hidden pen column gets no label, to match its zero width.
  return field == kFieldHiddenPen ? std::string() : PenScreenTable::Label(field);
}

// Slot 3 resets to -999, and slot 6 to -100 after a view change or -99 otherwise.
void PellonPenTable::ResetFilters(PenFilters& filters, bool view_changed) const {
  filters = PenFilters{};
  filters.values[3] = -999;
  filters.values[6] = view_changed ? -100 : -99;
}

bool PellonPenTable::Lists(const PenRecord& r, int /*view*/, const PenFilters& filters) const {
  // The bytes at 2, 3 and 6 must equal slots 0, 1 and 2, unless the slot is 0.
  if (!Matches(r.I8(2), Slot(filters, 0), 0) || !Matches(r.I8(3), Slot(filters, 1), 0) ||
      !Matches(r.I8(6), Slot(filters, 2), 0)) {
    return false;
  }
  // The 16-bit values at 7, 9 and 18 must reach slots 3, 4 and 6; with slot 3 at its reset -999,
  // any value from -999 up passes.
  if (r.I16(7) < Slot(filters, 3) || r.I16(9) < Slot(filters, 4) || r.I16(18) < Slot(filters, 6)) return false;
  // An empty filter text lets any group pass; otherwise the group's stored text must equal it
  // exactly.
  return filters.text.empty() || FieldText(r, kPellonFields[kFieldGroup]) == filters.text;
}

std::string PellonPenTable::FilterCellText(int field, const PenFilters& filters) const {
  // The group's filter cell shows the filter text rather than a number slot.
  return field == kFieldGroup ? filters.text : PenScreenTable::FilterCellText(field, filters);
}

bool PellonPenTable::StoreFilter(int field, std::string_view typed, PenFilters& filters) const {
  if (field != kFieldGroup) return PenScreenTable::StoreFilter(field, typed, filters);
  // Only the first two characters are kept, the most the group field holds.
  filters.text = std::string(typed.substr(0, 2));
  return true;
}

std::vector<PenDetailRow> PellonPenTable::DetailRows(const PenRecord& /*record*/) const {
  // A fixed five-row layout, the same for every record.
  return {{kFieldFn, kFieldCir},   {kFieldPen, kFieldCurve},  {kFieldDays, kFieldCount},
          {kFieldDead, kFieldSold}, {kFieldGroup, kFieldDeviation}};
}

// --- Schauer ------------------------------------------------------------

std::span<const PenFieldDescriptor> SchauerPenTable::fields() const { return kSchauerFields; }

std::string SchauerPenTable::ViewText(int view) const { return view == 1 ? std::string(TableText(6, 92)) : OverviewName(); }

// Every view shows all ten fields.
std::vector<int> SchauerPenTable::Columns(int /*view*/) const { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}; }

std::string SchauerPenTable::FieldLabel(int field, int label_row) {
  return NumberedLabel(label_row, field % 2 == 0 ? 1 : 2);
}

std::string SchauerPenTable::Label(int field) const {
  // Each label is built from the field's label row and the parity of its field number: field 2
  // (weight) passes 1, field 3 passes 2.
  return FieldLabel(field, kSchauerFields[static_cast<size_t>(field)].label_row);
}

void SchauerPenTable::ResetFilters(PenFilters& filters, bool /*view_changed*/) const {
  filters = PenFilters{};
  filters.values[2] = -999;
  // Slots 3 and 4 reset to -1, the value Matches treats as any for them, because 0 is a real value
  // to match here; slot 2 takes -999.
  filters.values[3] = -1;
  filters.values[4] = -1;
}

bool SchauerPenTable::Lists(const PenRecord& r, int view, const PenFilters& filters) const {
  // View 1 keeps only pens whose 16-bit value at 4 is above 0.
  if (view == 1 && r.I16(4) <= 0) return false;
  // Slots 0 to 2 are floors for the values at 4, 6 and 10; the one at 6 is in thousandths, so slot
  // 1 = 2.5 needs at least 2500. Slots 3 and 4 must equal the values at 12 and 14 unless -1, so
  // slot 3 = 0 lists only pens with 0 at 12.
  return r.I16(4) >= Slot(filters, 0) && r.I32(6) / 1000.0 >= Slot(filters, 1) && r.I16(10) >= Slot(filters, 2) &&
         Matches(r.I16(12), Slot(filters, 3), -1) && Matches(r.I16(14), Slot(filters, 4), -1);
}

std::vector<PenDetailRow> SchauerPenTable::DetailRows(const PenRecord& /*record*/) const {
  // A fixed five-row detail layout, the same for every record.
  return {{kFieldPen, kFieldCount}, {kFieldWeight, kFieldDays}, {kFieldCurve, kFieldGroup},
          {kFieldPct, kFieldCorPct}, {kFieldDesPct, kFieldMaxPct}};
}

PenStoreResult SchauerPenTable::StoreEdit(PenRecord& record, int field, std::string_view prepared) const {
  // The base store does the edit; a stored weight or days also sets rebuild.
  PenStoreResult result = PenScreenTable::StoreEdit(record, field, prepared);
  result.rebuild = result.stored && (field == kFieldWeight || field == kFieldDays);
  return result;
}

}  // namespace veltrano::trugo
