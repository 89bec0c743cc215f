/*
 * Backs the sow work list's bulk station overlay: one field table per overlay kind, typed or
 * checked values kept per row, and their application to every listed sow's station record. A kind
 * is opened with Open, which clears the ticks but keeps the values. EnterValue or SetCheck then
 * stores values and ticks rows, and Apply walks the list's rows and hands each sow to ApplyToSow.
 * ApplyToSow writes the ticked fields and their change bits. A station-flag change goes on to
 * ApplyTransponder and a pen move on the kOverlayDm5020 kind goes to ApplyDm5020; these also
 * update the sow's pen and the linked records.
 */
#include "handheld/registers/worklist/station_overlay.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "handheld/datastore/day_number.h"
#include "handheld/feeding/pens/pen_moves.h"
#include "handheld/feeding/stations/station_text.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {
namespace {

using enum OverlayCell;
using enum FieldType;

// The Restore row ends every non-empty table. It stores nothing (offset -1) and carries no change
// bit of its own.
constexpr OverlayField kRestore{"Data", kFixed, 0, 0, -1, kUint8, 0};
// Typed text beyond 10 characters is dropped before parsing.
constexpr int kTypedLength = 10;
constexpr uint32_t kDm5020CreatedBit = 0x0001;
constexpr uint32_t kTransInStationBit = 0x0002;
constexpr uint32_t kTransSeparatedBit = 0x4000;

// The range the record's layout gives a field, where it has the field.
OverlayField WithLayoutRange(StationSystem system, OverlayField f) {
  // Only number cells take a range from the layout; other cells keep the table's bounds.
  if (f.cell != kNumber) return f;
  for (const StationField& field : LayoutOf(system).fields) {
    // Shown-only layout fields are skipped; if several fields share the offset, the last one wins,
    // and with no match the table range stays.
    if (field.offset == f.offset && field.kind != FieldKind::kShown) {
      f.min = field.min;
      f.max = field.max;
    }
  }
  return f;
}

// Every kind's table gets the layout ranges and then the Restore row as its last row, which
// RestoreTicked and ValueText rely on.
std::vector<OverlayField> Table(StationSystem system, std::vector<OverlayField> fields) {
  for (OverlayField& f : fields) f = WithLayoutRange(system, f);
  fields.push_back(kRestore);
  return fields;
}

std::string Upper(std::string_view text) {
  std::string s(text);
  // The cast to unsigned char keeps std::toupper defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Kind 0, the transponder kind and any unknown kind all map to kTrans.
StationSystem OverlaySystem(int kind) {
  switch (kind) {
    case kOverlayDm5020: return StationSystem::kDm5020;
    case kOverlayNedap: return StationSystem::kNedap;
    case kOverlayBigDutchman: return StationSystem::kBigDutchman;
    case kOverlaySchauer: return StationSystem::kSchauer;
    case kOverlayManneBck: return StationSystem::kManneBck;
    case kOverlayVelos: return StationSystem::kVelos;
    default: return StationSystem::kTrans;
  }
}

const std::vector<OverlayField>& OverlayFields(int kind) {
  // Built once on first use and indexed by OverlayKind; entry 0 is empty, so a closed overlay has
  // row_count() 0.
  static const std::vector<OverlayField> kinds[8] = {
      {},
      Table(StationSystem::kTrans, {{"Sy.", kCheck, 0, 1, 2, kInt8, 0x0002},
                                    {"St.", kNumber, 0, 40, 3, kUint8, 0x0004},
                                    {"Fp", kNumber, 0, 9, 4, kUint8, 0x0010},
                                    {"Afv", kNumber, -99, 99, 5, kInt8, 0x0020},
                                    {"U", kNumber, 0, 9, 7, kUint8, 0x0200},
                                    {"S", kFixed, 0, 0, -1, kUint8, kTransSeparatedBit}}),
      Table(StationSystem::kDm5020, {{"StiNr", kNumber, 0, 2000, 10, kInt16, 0x0008},
                                     {"Hold", kNumber, 0, 99, 3, kUint8, 0x0400}}),
      Table(StationSystem::kNedap, {{"Sy.", kCheck, 0, 1, 5, kUint8, 0x002},
                                    {"Grp", kNumber, 0, 99, 6, kUint8, 0x004},
                                    {"St.", kNumber, 0, 99, 7, kUint8, 0x008},
                                    {"Con", kCheck, 0, 1, 8, kUint8, 0x010},
                                    {"Sco", kLetter, 0, 2, 9, kUint8, 0x020},
                                    {"Sep", kCheck, 0, 1, 10, kUint8, 0x040},
                                    {"dd", kNumber, 1, 31, 11, kUint8, 0x080},
                                    {"Dr", kCheck, 0, 1, 12, kUint8, 0x100},
                                    {"V1", kCheck, 0, 1, 13, kUint8, 0x200},
                                    {"V2", kCheck, 0, 1, 14, kUint8, 0x400}}),
      Table(StationSystem::kBigDutchman, {{"F", kCheck, 0, 1, 2, kUint8, 0x002},
                                          {"Mix", kNumber, 0, 2, 5, kUint8, 0x008},
                                          {"Ku", kNumber, 0, 5, 6, kUint8, 0x010},
                                          {"Kor", kNumber, -100, 200, 7, kInt16, 0x020},
                                          {"Sek", kNumber, 0, 24, 11, kUint8, 0x080},
                                          {"Grp", kNumber, 0, 99, 12, kUint8, 0x100},
                                          {"S", kNumber, 0, 3, 14, kUint8, 0x400}}),
      Table(StationSystem::kSchauer, {{"Sy.", kCheck, 0, 1, 11, kUint8, 0x100},
                                      {"St.", kNumber, 0, 99, 2, kUint8, 0x002},
                                      {"Kurve", kNumber, 0, 20, 3, kUint8, 0x004},
                                      {"Kor%", kNumber, 0, 200, 4, kInt16, 0x008},
                                      {"Sel", kCheck, 0, 1, 6, kUint8, 0x010},
                                      {"Farve", kCheck, 0, 1, 7, kUint8, 0x020}}),
      Table(StationSystem::kManneBck, {{"Status", kNumber, 0, 9, 4, kUint8, 0x02},
                                       {"Type", kNumber, 1, 99, 5, kUint8, 0x04},
                                       {"Dato", kDate, 0, 0, 7, kInt16, 0x10},
                                       {"Sep", kNumber, 1, 4, 9, kUint8, 0x20}}),
      Table(StationSystem::kVelos, {{"Grp", kNumber, 0, 999, 4, kInt16, 0x02},
                                    {"St.", kNumber, 0, 99, 6, kInt16, 0x04},
                                    {"Con", kCode, 0, 4, 8, kInt16, 0x08},
                                    {"Sep", kCheck, 0, 1, 10, kUint8, 0x10},
                                    {"Dato", kDate, 0, 0, 11, kInt16, 0x20},
                                    {"Type", kColour, 0, 2, 13, kInt16, 0x40}}),
  };
  // Kinds outside 0..7 are clamped, so e.g. 9 reads the kOverlayVelos table and -1 the empty one.
  return kinds[std::clamp(kind, 0, 7)];
}

int TransponderOverlayKind(int station_files) {
  // Checked from the highest bit down, so when several station files are present the highest bit
  // decides.
  if (station_files & 0x20) return kOverlayVelos;
  if (station_files & 0x10) return kOverlayManneBck;
  if (station_files & 0x08) return kOverlaySchauer;
  if (station_files & 0x04) return kOverlayBigDutchman;
  if (station_files & 0x02) return kOverlayNedap;
  return kOverlayTrans;
}

void StationOverlay::Open(int kind) {
  kind_ = kind;
  // Only the ticks are reset; the values stay from the last time the overlay was open.
  ticked_ = {};
}

std::string StationOverlay::ValueText(int row, const std::vector<std::string>& colours) const {
  const OverlayField& f = OverlayFields(kind_)[static_cast<size_t>(row)];
  const int v = value(row);
  switch (f.cell) {
    case kCheck: return v != 0 ? "1" : "0";
    // Zero shows as an empty cell rather than "0".
    case kNumber: return v != 0 ? std::to_string(v) : "";
    case kLetter: return std::string(1, NedapScoreLetter(v));
    case kCode: return std::string(VelosConditionCode(v));
    case kDate: return std::string(FormatDayNumber(v).view());
    // An index outside the colour names shows nothing.
    case kColour: return v >= 0 && v < static_cast<int>(colours.size()) ? colours[static_cast<size_t>(v)] : "";
    case kFixed:
      // The last fixed row is Restore and shows text 151; any other fixed row shows text 81.
      if (row == row_count() - 1) return std::string(TableText(6, 151));
      return std::string(TableText(6, 81));
  }
  return "";
}

void StationOverlay::SetCheck(int row, bool on) {
  // The value goes into the array for the current kind, so the kDm5020 values are kept apart from
  // the rest.
  Values()[static_cast<size_t>(row)] = on ? 1 : 0;
  SetTicked(row, true);
}

bool StationOverlay::EnterValue(int row, std::string_view typed, const std::vector<std::string>& colours) {
  const OverlayField& f = OverlayFields(kind_)[static_cast<size_t>(row)];
  const std::string text(typed.substr(0, kTypedLength));
  // Clearing a cell unticks the row and is always accepted.
  if (text.empty()) {
    SetTicked(row, false);
    return true;
  }
  int value = 0;
  switch (f.cell) {
    case kNumber: {
      char* end = nullptr;
      // strtol must consume at least one digit, and the result must lie inside the field's layout
      // range; e.g. 41 for the transponder "St." field (0..40) is refused.
      const long n = std::strtol(text.c_str(), &end, 10);
      if (end == text.c_str() || n < f.min || n > f.max) return false;
      value = static_cast<int>(n);
      break;
    }
    case kLetter: {
      // Only a single character is looked up, after upper-casing; its position in the letter set
      // becomes the value.
      const size_t at = text.size() == 1 ? kNedapScoreLetters.find(Upper(text)[0]) : std::string_view::npos;
      if (at == std::string_view::npos) return false;
      value = static_cast<int>(at);
      break;
    }
    case kCode: {
      const std::string upper = Upper(text);
      // The code matches case-insensitively by upper-casing the input; its index in the table is
      // stored.
      const auto* found = std::find(std::begin(kVelosConditionCodes), std::end(kVelosConditionCodes), upper);
      if (found == std::end(kVelosConditionCodes)) return false;
      value = static_cast<int>(found - std::begin(kVelosConditionCodes));
      break;
    }
    case kDate: {
      const ParsedDay day = ParseDayNumber(text, true);
      // The date must parse, and its day number must be at least 1.
      if (!day.valid || day.day < 1) return false;
      value = day.day;
      break;
    }
    case kColour: {
      // Colour names must match exactly, case included.
      const auto found = std::find(colours.begin(), colours.end(), text);
      if (found == colours.end()) return false;
      value = static_cast<int>(found - colours.begin());
      break;
    }
    default:
      // Check and fixed rows take no typed value; check boxes go through SetCheck.
      return false;
  }
  Values()[static_cast<size_t>(row)] = static_cast<int16_t>(value);
  SetTicked(row, true);
  // On the transponder kind, a nonzero station number also ticks the station flag on. This is how
  // typing a station switches feeding on.
  if (kind_ == kOverlayTrans && row == 1 && value != 0) SetCheck(0, true);
  return true;
}

Status StationOverlay::Apply(SowWorkList& list, std::vector<int>* refused) {
  // The Restore row is left out of this count, so ticking only Restore writes nothing and just
  // closes.
  const int fields = row_count() - 1;
  bool any = false;
  for (int r = 0; r < fields; ++r) any = any || ticked(r);
  if (any) {
    // Rows are walked from last to first, and rows without a sow are skipped.
    for (int r = static_cast<int>(list.rows().size()) - 1; r >= 0; --r) {
      const int sow = list.rows()[static_cast<size_t>(r)].sow_index;
      if (sow < 0) continue;
      // The first failure stops the walk and returns before Close, so the overlay stays open and
      // the earlier sows keep their writes.
      if (Status s = ApplyToSow(list, sow, refused); !s.ok()) return s;
      // The row is redrawn from the new data, keeping the person text it showed.
      list.RefillRow(r, list.rows()[static_cast<size_t>(r)].cells[kColPerson].text);
    }
  }
  // Close only resets the kind, so the values and ticks remain for the next Open.
  Close();
  return Status::Ok();
}

Status StationOverlay::ApplyToSow(SowWorkList& list, int sow_index, std::vector<int>* refused) {
  RecordFiles& files = list.record_files();
  const SowRecord& sow = list.data().sow_table().at(sow_index);
  const StationSystem system = OverlaySystem(kind_);
  // Sow file numbers start at 1 and record positions at 0.
  Result<StationRecord> read = ReadStationRecord(files, system, sow.file_number() - 1);
  if (!read.ok()) return read.status();
  StationRecord record = *read;
  // Under Restore no values are written; each ticked row only marks its change bit again.
  const bool restore = RestoreTicked();
  const std::vector<OverlayField>& fields = OverlayFields(kind_);
  for (int r = 0; r + 1 < row_count(); ++r) {
    if (!ticked(r)) continue;
    const OverlayField& f = fields[static_cast<size_t>(r)];
    // The station flag and the DM5020 pen have their own rules below.
    const bool special = (kind_ == kOverlayTrans && r == 0) || (kind_ == kOverlayDm5020 && r == 0);
    // On the transponder kind, a ticked "U" row (row 4) overrides the separated row, which then
    // neither writes nor marks.
    if (kind_ == kOverlayTrans && f.bit == kTransSeparatedBit && ticked(4)) continue;
    // Rows with offset -1 only contribute their change bit.
    if (!restore && !special && f.offset >= 0) record.SetAt(f.offset, f.type, value(r));
    // A pen move sets its own bits; under Restore the pen gets only its created bit.
    if (kind_ == kOverlayDm5020 && r == 0) {
      // With no Restore, the pen row marks nothing here because the move sets its own bits.
      if (restore) record.MarkChanged(kDm5020CreatedBit);
    } else {
      record.MarkChanged(f.bit);
    }
  }
  // The station flag or number goes through ApplyTransponder, which also writes the record.
  if (!restore && kind_ == kOverlayTrans && (ticked(0) || ticked(1))) return ApplyTransponder(list, sow_index, record);
  if (!restore && kind_ == kOverlayDm5020 && ticked(0)) return ApplyDm5020(list, sow_index, record, refused);
  // Every other case writes the station record back at the same position.
  return WriteStationRecord(files, record, sow.file_number() - 1);
}

Status StationOverlay::ApplyTransponder(SowWorkList& list, int sow_index, StationRecord& trans) {
  RecordFiles& files = list.record_files();
  SowRecord sow = list.data().sow_table().at(sow_index);
  const int64_t at = sow.file_number() - 1;
  // A DM5020 sow file being open decides whether pens are linked to station feeding.
  const bool dm5020 = files.IsOpen(DataFileId::kSoData);
  const int old_flag = trans.GetAt(trans_layout::kInStation, kInt8);
  // A station number typed alone switches feeding on, never off.
  const int new_flag = ticked(0) ? (value(0) != 0 ? 1 : 0) : (value(1) != 0 ? 1 : old_flag);
  if (dm5020) {
    Result<StationRecord> dm = ReadStationRecord(files, StationSystem::kDm5020, at);
    if (!dm.ok()) return dm.status();
    StationRecord pen_sow = *dm;
    // Leaving the station (1 to 0) hands her feeding to the pen, using the station's curve day.
    if (old_flag == 1 && new_flag == 0) {
      if (Status s = SetSowPenFeeding(files, pen_sow, static_cast<int8_t>(pen_sow.GetAt(dm5020_sow_layout::kState, kInt8)),
                                      static_cast<int16_t>(trans.GetAt(trans_layout::kCurveDay, kInt16)),
                                      static_cast<int8_t>(pen_sow.GetAt(dm5020_sow_layout::kCount, kInt8)));
          !s.ok()) {
        return s;
      }
    }
    // Entering the station while she sits in a pen moves her out of it, to pen 0.
    if (new_flag == 1 && pen_sow.GetAt(dm5020_sow_layout::kPen, kInt16) > 0) {
      Result<bool> moved = MoveSowToPen(files, pen_sow, 0);
      if (!moved.ok()) return moved.status();
    }
    // The pen record is written only when its bytes changed; the size check keeps std::equal
    // within both buffers.
    if (pen_sow.bytes().size() == dm->bytes().size() &&
        !std::equal(pen_sow.bytes().begin(), pen_sow.bytes().end(), dm->bytes().begin())) {
      if (Status s = WriteStationRecord(files, pen_sow, at); !s.ok()) return s;
    }
  }
  // The in-station bit is marked only on a real change, but the flag is always written.
  if (new_flag != old_flag) trans.MarkChanged(kTransInStationBit);
  trans.SetAt(trans_layout::kInStation, kInt8, new_flag);
  if (Status s = WriteStationRecord(files, trans, at); !s.ok()) return s;
  sow.set_kind_flags(static_cast<int16_t>(sow.kind_flags() | kSowPenChanged));
  if (new_flag == 1) {
    // The shown pen is the station number, offset by 2000 when pens are linked; e.g. station 3
    // becomes "2003".
    sow.set_current_pen(std::to_string(trans.GetAt(trans_layout::kStation, kUint8) + (dm5020 ? 2000 : 0)));
  } else if (old_flag == 1) {
    // A sow switched off has her pen text cleared; one that stays off keeps hers.
    sow.set_current_pen("");
  }
  if (Status s = list.data().WriteSow(sow); !s.ok()) return s;
  // The in-memory sow table is updated only after the sow file write succeeds.
  list.data().sow_table().at(sow_index) = sow;
  return Status::Ok();
}

Status StationOverlay::ApplyDm5020(SowWorkList& list, int sow_index, StationRecord& dm, std::vector<int>* refused) {
  RecordFiles& files = list.record_files();
  SowRecord sow = list.data().sow_table().at(sow_index);
  const int64_t at = sow.file_number() - 1;
  // Moves her to the typed pen; false means the pen refused her.
  Result<bool> moved = MoveSowToPen(files, dm, value(0));
  if (!moved.ok()) return moved.status();
  if (!*moved) {
    // The pen takes no sows: her pen and station feeding stay as they were.
    if (refused) refused->push_back(sow_index);
    // The station record is still written with the change bits from ApplyToSow; the sow and her
    // transponder record stay untouched.
    return WriteStationRecord(files, dm, at);
  }
  const int pen = dm.GetAt(dm5020_sow_layout::kPen, kInt16);
  sow.set_kind_flags(static_cast<int16_t>(sow.kind_flags() | kSowPenChanged));
  // A pen of 0 or less shows as an empty cell.
  sow.set_current_pen(pen > 0 ? std::to_string(pen) : "");
  if (Status s = list.data().WriteSow(sow); !s.ok()) return s;
  list.data().sow_table().at(sow_index) = sow;
  if (pen != 0 && files.IsOpen(DataFileId::kTrans)) {
    Result<StationRecord> trans = ReadStationRecord(files, StationSystem::kTrans, at);
    if (!trans.ok()) return trans.status();
    // A sow fed at a station who gets a pen has her feeding moved to the pen, and her station flag
    // is turned off and marked changed.
    if (trans->GetAt(trans_layout::kInStation, kInt8) > 0) {
      if (Status s = SetSowPenFeeding(files, dm, static_cast<int8_t>(dm.GetAt(dm5020_sow_layout::kState, kInt8)),
                                      static_cast<int16_t>(trans->GetAt(trans_layout::kCurveDay, kInt16)),
                                      static_cast<int8_t>(dm.GetAt(dm5020_sow_layout::kCount, kInt8)));
          !s.ok()) {
        return s;
      }
      StationRecord off = *trans;
      off.SetAt(trans_layout::kInStation, kInt8, 0);
      off.MarkChanged(kTransInStationBit);
      if (Status s = WriteStationRecord(files, off, at); !s.ok()) return s;
    }
  }
  // The pen record is written last, after the pen feeding has been set on it.
  return WriteStationRecord(files, dm, at);
}

}  // namespace veltrano::trugo
