/*
 * Supplies the defaults that maker tables may override. Labels come from text table 6, and filters
 * are slots of parsed decimals. A value cell is grey and read-only when the record lacks the field
 * or the field has no change bit. An edit stores the text and then marks the field's change bit.
 * An overview activation opens the detail, a detail activation does nothing, and the sub-grid is
 * empty.
 */
#include "handheld/feeding/pens/pen_screen_table.h"

#include "handheld/datastore/text_helpers.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

std::string PenScreenTable::Label(int number) const { return std::string(TableText(6, field(number).label_row)); }

// Opening the list and changing the view both reset to all-zero slots and empty text.
void PenScreenTable::ResetFilters(PenFilters& filters, bool /*view_changed*/) const { filters = PenFilters{}; }

std::string PenScreenTable::FilterCellText(int number, const PenFilters& filters) const {
  const PenFieldDescriptor& f = field(number);
  // A field without a slot shows an empty filter cell.
  if (f.filter_slot == kNoFilter) return {};
  return FilterText(filters.values[static_cast<size_t>(f.filter_slot)], f.kind, f.decimals);
}

bool PenScreenTable::StoreFilter(int number, std::string_view typed, PenFilters& filters) const {
  const PenFieldDescriptor& f = field(number);
  if (f.filter_slot == kNoFilter) return false;
  filters.values[static_cast<size_t>(f.filter_slot)] = ParseDecimal(typed);
  return true;
}

PenCell PenScreenTable::ValueCell(const PenRecord& record, int number, bool /*in_detail*/) const {
  const PenFieldDescriptor& f = field(number);
  PenCell cell;
  cell.field = number;
  cell.edit_limit = f.edit_limit;
  // A field the record does not hold gives an empty grey read-only cell.
  if (!record.Holds(f)) {
    cell.grey = cell.read_only = true;
    return cell;
  }
  cell.text = FieldText(record, f);
  // A change bit of 0 marks a field that is never edited.
  cell.grey = cell.read_only = f.change_bit == 0;
  return cell;
}

std::array<int, 2> PenScreenTable::DetailFocus(bool /*single_pen*/) const { return {2, 1}; }

PenAction PenScreenTable::Activate(const PenRecord& /*record*/, int /*field*/, const PenPlace& place) const {
  return place.in_detail ? PenAction::kNothing : PenAction::kOpenDetail;
}

PenStoreResult PenScreenTable::StoreEdit(PenRecord& record, int number, std::string_view prepared) const {
  const PenFieldDescriptor& f = field(number);
  PenStoreResult result;
  result.stored = StoreFieldText(record, f, prepared);
  // The change bit is marked only after a successful store, in a change word of the table's size.
  if (result.stored) record.MarkChanged(change_word_size(), f.change_bit);
  return result;
}

std::vector<std::vector<PenCell>> PenScreenTable::SubGridCells(const PenRecord& /*record*/) const { return {}; }

PenStoreResult PenScreenTable::StoreSubGridEdit(PenRecord& /*record*/, int /*row*/, int /*column*/,
                                                std::string_view /*prepared*/) const {
  return {};
}

}  // namespace veltrano::trugo
