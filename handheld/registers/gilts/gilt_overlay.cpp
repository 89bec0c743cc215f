/*
 * Holds the choices of the station overlay: for rows 1-6, a chosen box and a small value, each
 * checked against its row's range. Choose, SetInStation and Enter change this state from the
 * overlay grid. ApplyTo then writes every chosen field as an int8 into a station record and sets
 * that field's change bit. Index 0 of both arrays is unused, so rows index them directly.
 */
#include "handheld/registers/gilts/gilt_overlay.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace veltrano::trugo {

namespace {

// Change bits of the gilt station record the overlay sets.
constexpr uint32_t kInStationBit = 0x2, kStationBit = 0x4, kPlanBit = 0x10, kDeviationBit = 0x20,
                   kOutMarkBit = 0x200, kSeparatedBit = 0x4000;

// Accepts an optional sign followed by one to four digits and nothing else: "-99" gives -99, while
// "+" alone, "" and "12345" give nothing. The four-digit limit keeps the value well inside int.
std::optional<int> WholeNumber(std::string_view text) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  if (at == text.size() || text.size() - at > 4) return std::nullopt;
  int value = 0;
  for (; at < text.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
    value = value * 10 + (text[at] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

void GiltOverlay::Clear() {
  // Index 0 is cleared too, though no row uses it.
  chosen_.fill(false);
  value_.fill(0);
}

// Starts at index 1 because index 0 is never a row.
bool GiltOverlay::any() const { return std::any_of(chosen_.begin() + 1, chosen_.end(), [](bool b) { return b; }); }

void GiltOverlay::Choose(int row, bool on) {
  if (!Valid(row)) return;
  chosen_[static_cast<size_t>(row)] = on;
  // Ticking "Sy." also sets its value to 1 and unticking sets it to 0, so its box and value agree.
  if (row == kInStation) value_[static_cast<size_t>(row)] = on ? 1 : 0;
}

void GiltOverlay::SetInStation(bool on) {
  // No Valid check is needed, since kInStation is a fixed row inside the arrays.
  chosen_[kInStation] = true;
  value_[kInStation] = on ? 1 : 0;
}

std::optional<std::pair<int, int>> GiltOverlay::Range(int row) {
  switch (row) {
    case kInStation: return std::pair{0, 1};
    case kStation: return std::pair{0, 24};
    case kPlan: return std::pair{0, 9};
    case kDeviation: return std::pair{-99, 99};
    case kOutMark: return std::pair{0, 9};
    default: return std::nullopt;
  }
}

bool GiltOverlay::Enter(int row, std::string_view text) {
  const std::optional<std::pair<int, int>> range = Range(row);
  if (!range) return false;
  // Clearing the value box unchecks the row and zeroes its value; this counts as accepted.
  if (text.empty()) {
    chosen_[static_cast<size_t>(row)] = false;
    value_[static_cast<size_t>(row)] = 0;
    return true;
  }
  const std::optional<int> value = WholeNumber(text);
  // An out-of-range value changes nothing: station 25 is refused, station 24 is stored. Row 6 has
  // no range, so Enter always refuses it above.
  if (!value || *value < range->first || *value > range->second) return false;
  value_[static_cast<size_t>(row)] = static_cast<int16_t>(*value);
  chosen_[static_cast<size_t>(row)] = true;
  // Station 0 leaves "Sy." as it was.
  if (row == kStation && *value != 0) Choose(kInStation, true);
  return true;
}

void GiltOverlay::ApplyTo(StationRecord& record) const {
  struct Field {
    int row;
    int offset;
    uint32_t bit;
  };
  // Plan and deviation sit at offsets 4 and 5. Every row's range fits an int8, including deviation
  // at -99 to 99.
  static constexpr Field kFields[] = {{kInStation, trans_layout::kInStation, kInStationBit},
                                      {kStation, trans_layout::kStation, kStationBit},
                                      {kPlan, 4, kPlanBit},
                                      {kDeviation, 5, kDeviationBit},
                                      {kOutMark, trans_layout::kOutMark, kOutMarkBit}};
  for (const Field& f : kFields) {
    if (!chosen(f.row)) continue;
    record.SetAt(f.offset, FieldType::kInt8, value(f.row));
    record.MarkChanged(f.bit);
  }
  // Separated has no value of its own: only its change bit is set, and only when the out mark is
  // not chosen.
  if (chosen(kSeparated) && !chosen(kOutMark)) record.MarkChanged(kSeparatedBit);
}

}  // namespace veltrano::trugo
