/*
 * Turns the shown sow's feeding-system records into the card's feeding rows and writes edits and
 * main events back into them. FeedingRows keeps one StationRecord copy per system, indexed by the
 * system's enum value. Load fills the copies of the present systems, Show derives from them which
 * rows appear and what their controls hold, and Commit and ApplyEventToFeeding change the copies
 * and write them through. Which systems are present comes from two flag words of the model's set,
 * and the kControls table ties each control id to a system and field for both Show and Commit.
 * Both entry points snapshot all nine copies first and restore them if any step fails.
 */
#include "handheld/sowcard/feeding_rows.h"

#include <algorithm>
#include <string>

#include "handheld/datastore/day_number.h"
#include "handheld/feeding/pens/pen_moves.h"
#include "handheld/feeding/stations/station_text.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/base/text.h"

namespace veltrano::trugo {
namespace {

using S = StationSystem;
using enum FeedingRow;

// The TableText(6, …) row used as the rest label when FormatRestAtDayChange returns nothing.
constexpr int kRestLabelRow = 78;  // "Rest", TextTable 6
// With a DM5020 system the station number is shown with this added, e.g. station 7 gives "2007".
constexpr int kDm5020PenOffset = 2000;  // a station shown as a pen number
// Byte offset, read as int16, of the removal mark in the DM5020 sow record.
constexpr int kRemovalMarkOffset = 22;
// Set on a removal and cleared by any other event.
constexpr uint32_t kRemovedBit = 0x0004;
// Written on removal when the mark is 0; a positive mark is negated instead, and a negative one is
// left as it is.
constexpr int16_t kRemovedNeverMarked = -10000;

// Card field numbers of the DM5020 and Funki rows.
constexpr int kPenField = 1, kPigletsField = 2, kGroupField = 3;

// Each entry is {control id, system, field number, text edit, last field}, looked up by a linear
// scan that takes the first match. 1017 has field 0, so it is shown only and Commit refuses it.
constexpr FeedingControl kControls[] = {
    {1001, S::kTrans, 1, false, false},       {1011, S::kTrans, 2, true, false},
    {1013, S::kTrans, 4, true, false},        {1014, S::kTrans, 5, true, false},
    {1015, S::kTrans, 6, true, false},        {1017, S::kTrans, 0, true, false},
    {1018, S::kTrans, 9, true, true},         {1020, S::kDm5020, kPenField, true, false},
    {1021, S::kDm5020, kPigletsField, true, false}, {1022, S::kDm5020, kGroupField, true, true},
    {1033, S::kFunki, 1, false, true},        {1023, S::kNedap, 1, false, false},
    {1037, S::kNedap, 2, false, false},       {1038, S::kNedap, 3, false, false},
    {1041, S::kNedap, 4, false, false},       {1040, S::kNedap, 5, true, false},
    {1042, S::kNedap, 6, false, false},       {1036, S::kNedap, 7, false, true},
    {1046, S::kNedap, 8, false, false},       {1047, S::kNedap, 9, false, false},
    {1052, S::kNedap, 10, false, false},      {1051, S::kBigDutchman, 1, false, false},
    {1025, S::kBigDutchman, 3, false, false}, {1026, S::kBigDutchman, 4, false, false},
    {1027, S::kBigDutchman, 5, false, false}, {1029, S::kBigDutchman, 7, false, false},
    {1030, S::kBigDutchman, 8, false, false}, {1032, S::kBigDutchman, 10, true, true},
    {1035, S::kSchauer, 8, false, false},     {1043, S::kSchauer, 1, false, false},
    {1044, S::kSchauer, 2, false, false},     {1045, S::kSchauer, 3, false, false},
    {1007, S::kSchauer, 4, false, false},     {1050, S::kSchauer, 5, false, false},
    {1048, S::kSchauer, 6, false, false},     {1049, S::kSchauer, 7, false, true},
    {1053, S::kManneBck, 1, false, false},    {1054, S::kManneBck, 2, false, false},
    {1056, S::kManneBck, 4, true, false},     {1057, S::kManneBck, 5, false, true},
    {1058, S::kVelos, 1, false, false},       {1059, S::kVelos, 2, false, false},
    {1064, S::kVelos, 3, true, false},        {1066, S::kVelos, 4, false, false},
    {1065, S::kVelos, 5, true, true},         {1067, S::kVelos, 6, false, false},
};

// Controls that only show a value of their row.
struct ShownControl {
  // The control whose value is set.
  int control;
  // Its row must be shown for the value to be read.
  S system;
  // A raw byte offset in the record, not a field number.
  int offset;
  // The width and signedness GetAt reads at the offset.
  FieldType type;
};
constexpr ShownControl kShownControls[] = {
    {1034, S::kNedap, 15, FieldType::kUint8},      {1024, S::kBigDutchman, 3, FieldType::kInt16},
    {1031, S::kBigDutchman, 13, FieldType::kUint8}, {1039, S::kSchauer, 12, FieldType::kInt16},
    {1055, S::kManneBck, 6, FieldType::kUint8},
};

// Only the five systems that have one row of their own map correctly; anything else, including
// Trans, DM5020 and Funki, falls to kVelosRow, so callers must filter those out first, as Show's
// control loop does.
FeedingRow RowOf(S system) {
  switch (system) {
    case S::kNedap: return kNedapRow;
    case S::kBigDutchman: return kBigDutchmanRow;
    case S::kSchauer: return kSchauerRow;
    case S::kManneBck: return kManneBckRow;
    default: return kVelosRow;
  }
}

// Plain decimal, with a leading minus for negatives.
std::string Number(int32_t value) { return std::to_string(value); }

}  // namespace

// nullptr for an id not in kControls.
const FeedingControl* FindFeedingControl(int control) {
  for (const FeedingControl& c : kControls) {
    if (c.control == control) return &c;
  }
  return nullptr;
}

std::optional<std::pair<int32_t, int32_t>> FeedingControlRange(int control) {
  const FeedingControl* c = FindFeedingControl(control);
  // Unknown, text and show-only controls have no range, because they are clamped or not editable.
  if (c == nullptr || c->text || c->field == 0) return std::nullopt;
  // The Funki pen edit is its only Funki control, with the layout's pen range.
  if (c->system == S::kFunki) return std::pair<int32_t, int32_t>{0, funki_sow_layout::kMaxPen};
  // The only integer Trans control is the in-station check box.
  if (c->system == S::kTrans) return std::pair<int32_t, int32_t>{0, 1};
  const StationField* f = FindField(c->system, c->field);
  // A field missing from the station field table gets no range.
  if (f == nullptr) return std::nullopt;
  return std::pair<int32_t, int32_t>{f->min, f->max};
}

// Slot casts the system to an index, so each of the nine records must sit at its system's enum
// value.
FeedingRows::FeedingRows(SowCardModel& model, RecordFiles& files)
    : model_(model),
      files_(files),
      records_{StationRecord(S::kTrans),       StationRecord(S::kTransGilt), StationRecord(S::kDm5020),
               StationRecord(S::kFunki),       StationRecord(S::kNedap),     StationRecord(S::kBigDutchman),
               StationRecord(S::kSchauer),     StationRecord(S::kManneBck),  StationRecord(S::kVelos)} {}

// Trans, Nedap, Big Dutchman, Schauer, Manne Bck and Velos each have a StationFiles bit, DM5020
// and Funki a PenSowFiles bit. TransGilt and any other value count as absent.
bool FeedingRows::Present(StationSystem system) const {
  const PresenceFlags& f = model_.set().flags();
  switch (system) {
    case S::kTrans: return (f.StationFiles & 0x01) != 0;
    case S::kNedap: return (f.StationFiles & 0x02) != 0;
    case S::kBigDutchman: return (f.StationFiles & 0x04) != 0;
    case S::kSchauer: return (f.StationFiles & 0x08) != 0;
    case S::kManneBck: return (f.StationFiles & 0x10) != 0;
    case S::kVelos: return (f.StationFiles & 0x20) != 0;
    case S::kDm5020: return (f.PenSowFiles & 0x01) != 0;
    case S::kFunki: return (f.PenSowFiles & 0x02) != 0;
    default: return false;
  }
}

Status FeedingRows::Load() {
  // Every copy is reset first, so absent systems and a card without a sow show the fresh record's
  // values.
  for (StationRecord& r : records_) r = StationRecord(r.system());
  if (!model_.has_sow()) return Status::Ok();
  for (StationRecord& r : records_) {
    // The TransGilt copy is never read.
    if (r.system() == S::kTransGilt || !Present(r.system())) continue;
    Result<StationRecord> read = ReadStationRecord(files_, r.system(), SowIndex());
    // The first failed read stops the loop, leaving earlier copies read and later ones reset.
    if (!read.ok()) return read.status();
    r = *read;
  }
  return Status::Ok();
}

FeedingView FeedingRows::Show() const {
  FeedingView v;
  const bool trans = Present(S::kTrans), dm5020 = Present(S::kDm5020), funki = Present(S::kFunki);
  const StationRecord& t = record(S::kTrans);
  const StationRecord& so = record(S::kDm5020);
  // A value of -1 is treated as never set; 1 means the sow is in the station.
  const int in_station = t.GetAt(trans_layout::kInStation, FieldType::kInt8);
  const int dm_pen = so.GetAt(dm5020_sow_layout::kPen, FieldType::kInt16);
  // With no sow or a removed sow no row is shown and master_pen_shown stays unset.
  if (model_.has_sow() && model_.sow().status() != kStatusRemoved) {
    auto show = [&](FeedingRow row) { v.shown[row] = true; };
    // With both systems, s is "in station" and p is "in a pen". s alone gives the Trans row and
    // its detail, p alone the pen row and its detail, and both or neither give both rows without
    // details.
    if (dm5020 && trans) {
      const bool s = in_station == 1, p = dm_pen > 0;
      if (s || !p) show(kTransRow);
      if (p || !s) show(kPenFeedingRow);
      if (s && !p) show(kTransDetail);
      if (p && !s) show(kPenFeedingDetail);
      v.master_pen_shown = false;
    } else if (dm5020) {
      show(kPenFeedingRow);
      // A pen of -1 marks a DM5020 record never created, so there is no detail.
      if (dm_pen != -1) show(kPenFeedingDetail);
      v.master_pen_shown = false;
    } else if (funki) {
      show(kFunkiRow);
      if (Present(S::kNedap)) show(kNedapRow);
      v.master_pen_shown = false;
    } else if (trans) {
      show(kTransRow);
      if (in_station != -1) show(kTransDetail);
      // The master pen edit is shown only while the sow is not in the station.
      v.master_pen_shown = in_station != 1;
    } else {
      // Only the first present system in this order gets its row.
      for (S s : {S::kNedap, S::kBigDutchman, S::kSchauer, S::kManneBck, S::kVelos}) {
        if (Present(s)) {
          show(RowOf(s));
          break;
        }
      }
    }
  }
  v.pen_side_by_side = v.shown[kTransRow] && v.shown[kPenFeedingRow];
  using namespace feeding_control;
  if (v.shown[kTransRow]) {
    v.values[kInStation] = in_station;
    v.texts[kStation] = Number(t.GetAt(trans_layout::kStation, FieldType::kUint8));
  }
  // A negative pen shows blank.
  if (v.shown[kPenFeedingRow]) v.texts[kPenNumber] = dm_pen < 0 ? "" : Number(dm_pen);
  if (v.shown[kTransDetail]) {
    const int plan = t.Get(trans_layout::kFieldPlan);
    const float ration = t.GetFloatAt(trans_layout::kRation);
    v.texts[kCurveDay] = Number(t.GetAt(trans_layout::kCurveDay, FieldType::kInt16));
    v.texts[kPlan] = Number(plan);
    v.texts[kDeviation] = Number(t.Get(trans_layout::kFieldDeviation));
    // A plan of 1 or more shows the deviation and locks the ration.
    v.deviation_shown = plan >= 1;
    v.texts[kRation] = FormatRation(ration);
    v.ration_read_only = plan >= 1;
    v.texts[kRest] = FormatTwoDecimals(t.GetFloatAt(trans_layout::kRest));
    v.texts[kHeat] = Number(t.Get(trans_layout::kFieldHeat));
    v.texts[kOutMark] = Number(t.Get(trans_layout::kFieldOutMark));
    const std::optional<std::string> shown = FormatRestAtDayChange(
        t.GetFloatAt(trans_layout::kRestAtDayChange), ration, model_.settings().RestFeedLimits[1]);
    // Falls back to the table's fixed label when the rest at day change gives no text.
    v.rest_label = shown ? *shown : std::string(TableText(6, kRestLabelRow));
  }
  if (v.shown[kPenFeedingDetail]) {
    v.texts[kCurveDay] = Number(so.GetAt(dm5020_sow_layout::kDay, FieldType::kInt16));
    v.texts[kPiglets] = Number(so.GetAt(dm5020_sow_layout::kCount, FieldType::kInt8));
    v.texts[kRation] = FormatRation(so.GetFloatAt(dm5020_sow_layout::kFeed1));
    // The pen-feeding ration is always read-only.
    v.ration_read_only = true;
    v.texts[kGroup] = Number(so.GetAt(dm5020_sow_layout::kGroup, FieldType::kUint8));
    v.pen_picture_shown = dm_pen > 0;
  }
  if (v.shown[kFunkiRow]) {
    const int pen = record(S::kFunki).GetAt(funki_sow_layout::kPen, FieldType::kInt16);
    // No pen (0 or negative) shows as 0 in the combo.
    v.values[kFunkiPen] = pen > 0 ? pen : 0;
  }
  // Only the Nedap to Velos rows are filled here. Check boxes and integer edits get the raw field,
  // and text fields are formatted by system. The last branch covers the Manne Bck and Velos text
  // fields other than Velos field 3, all read as herd day numbers.
  for (const FeedingControl& c : kControls) {
    if (c.system == S::kTrans || c.system == S::kDm5020 || c.system == S::kFunki || !v.shown[RowOf(c.system)]) {
      continue;
    }
    const StationRecord& r = record(c.system);
    const int32_t value = r.Get(c.field);
    if (!c.text) {
      v.values[c.control] = value;
    } else if (c.system == S::kNedap) {
      v.texts[c.control] = FormatNedapScore(value);
    } else if (c.system == S::kBigDutchman) {
      v.texts[c.control] = FormatBigDutchmanS(value);
    } else if (c.system == S::kVelos && c.field == 3) {
      v.texts[c.control] = FormatVelosCondition(value);
    } else {
      v.texts[c.control] = std::string(FormatDayNumber(value, model_.settings().HerdDayBase).view());
    }
  }
  for (const ShownControl& c : kShownControls) {
    // Read by offset and type, not through a field number.
    if (v.shown[RowOf(c.system)]) v.values[c.control] = record(c.system).GetAt(c.offset, c.type);
  }
  // Control 1028 is not in either table and is read at offset 9 and formatted as hundredths.
  if (v.shown[kBigDutchmanRow]) v.texts[1028] = FormatHundredths(record(S::kBigDutchman).GetAt(9, FieldType::kInt16));
  return v;
}

Status FeedingRows::WriteRecord(StationSystem system) {
  // An absent system or a card without a sow counts as written.
  if (!Present(system) || !model_.has_sow()) return Status::Ok();
  // The sow's record index is her file number minus one.
  return WriteStationRecord(files_, record(system), SowIndex());
}

Status FeedingRows::Write(StationSystem system, int bit) {
  const StationRecord before = record(system);
  // For DM5020 only the write happens; its bits are set by the pen operations.
  if (system != S::kDm5020) record(system).MarkChanged(uint32_t{1} << bit);
  Status s = WriteRecord(system);
  // Restores this one copy only.
  if (!s.ok()) record(system) = before;
  return s;
}

Status FeedingRows::SetSowPen(std::string_view pen) {
  SowRecord moved = model_.sow();
  moved.set_current_pen(pen);
  // Copies the sow record, changes only its current pen and writes it through the model with the
  // pen-changed reason.
  return model_.WriteSow(moved, kSowPenChanged);
}

std::string FeedingRows::StationPenText() const {
  const int station = record(S::kTrans).GetAt(trans_layout::kStation, FieldType::kUint8);
  return Number(Present(S::kDm5020) ? station + kDm5020PenOffset : station);
}

Result<bool> FeedingRows::Commit(int control, std::string_view typed) {
  const FeedingControl* c = FindFeedingControl(control);
  // Refusals here write nothing and leave the copies untouched.
  if (c == nullptr || c->field == 0 || !model_.has_sow() || !Present(c->system)) return false;
  // A failed write puts every copy back as it was stored.
  const std::array<StationRecord, 9> before = records_;
  Result<bool> r = CommitField(*c, typed);
  if (!r.ok()) records_ = before;
  return r;
}

Result<bool> FeedingRows::CommitField(const FeedingControl& c, std::string_view typed) {
  StationRecord& r = record(c.system);
  // Out-of-range typed numbers saturate at the int32 limits, so a range-checked field refuses them
  // rather than wrapping.
  const int32_t number = static_cast<int32_t>(
      std::clamp<int64_t>(LeadingInteger(typed), INT32_MIN, INT32_MAX));
  switch (c.system) {
    case S::kTrans: {
      if (c.field == trans_layout::kFieldInStation) {
        // Any nonzero typed value counts as in station.
        const int in = number != 0 ? 1 : 0;
        r.Set(trans_layout::kFieldInStation, in);
        std::string pen;
        // Leaving the station with DM5020 present re-sets the pen feeding with its current state
        // and piglets and the Trans curve day, writes DM5020, and takes the pen text from the
        // DM5020 pen (blank if none).
        if (Present(S::kDm5020) && in == 0) {
          StationRecord& so = record(S::kDm5020);
          if (Status s = SetSowPenFeeding(files_, so, static_cast<int8_t>(so.GetAt(dm5020_sow_layout::kState,
                                                                                      FieldType::kInt8)),
                                          static_cast<int16_t>(r.GetAt(trans_layout::kCurveDay, FieldType::kInt16)),
                                          static_cast<int8_t>(so.GetAt(dm5020_sow_layout::kCount, FieldType::kInt8)));
              !s.ok()) {
            return s;
          }
          if (Status s = WriteRecord(S::kDm5020); !s.ok()) return s;
          const int dm_pen = so.GetAt(dm5020_sow_layout::kPen, FieldType::kInt16);
          pen = dm_pen > 0 ? Number(dm_pen) : "";
        } else {
          // In every other case the sow's pen becomes the station's pen text.
          pen = StationPenText();
        }
        if (Status s = SetSowPen(pen); !s.ok()) return s;
      } else if (c.field == trans_layout::kFieldRation) {
        r.SetFloat(c.field, ParseRation(typed));
      } else {
        r.Set(c.field, number);
        // A new station number while the sow is in the station also moves her pen text.
        if (c.field == trans_layout::kFieldStation && r.GetAt(trans_layout::kInStation, FieldType::kInt8) != 0) {
          if (Status s = SetSowPen(StationPenText()); !s.ok()) return s;
        }
      }
      // Any Trans commit turns a never-set in-station value into 0 with its change bit.
      if (r.GetAt(trans_layout::kInStation, FieldType::kInt8) == -1) {
        r.SetAt(trans_layout::kInStation, FieldType::kInt8, 0);
        r.MarkChanged(uint32_t{1} << trans_layout::kFieldInStation);
      }
      break;
    }
    case S::kDm5020: {
      if (c.field == kPenField) {
        // Typing is clamped to 0..kMaxPen, and 0 takes the sow out of the pens.
        const int16_t pen = static_cast<int16_t>(std::clamp(number, 0, dm5020_sow_layout::kMaxPen));
        Result<bool> moved = MoveSowToPen(files_, r, pen);
        if (!moved.ok()) return moved.status();
        // The move refused the pen, so the commit is refused.
        if (!*moved) return false;
        std::string text;
        if (pen != 0) {
          // The pen text is read back from the record after the move.
          text = Number(r.GetAt(dm5020_sow_layout::kPen, FieldType::kInt16));
        } else if (Present(S::kTrans) && record(S::kTrans).GetAt(trans_layout::kInStation, FieldType::kInt8) != 0) {
          text = StationPenText();
        }
        if (Status s = SetSowPen(text); !s.ok()) return s;
      } else if (c.field == kPigletsField) {
        // Only the piglet count changes, clamped to 0..99; state and day are passed back
        // unchanged.
        if (Status s = SetSowPenFeeding(files_, r, static_cast<int8_t>(r.GetAt(dm5020_sow_layout::kState,
                                                                                FieldType::kInt8)),
                                        static_cast<int16_t>(r.GetAt(dm5020_sow_layout::kDay, FieldType::kInt16)),
                                        static_cast<int8_t>(std::clamp(number, 0, 99)));
            !s.ok()) {
          return s;
        }
      } else {
        r.SetAt(dm5020_sow_layout::kGroup, FieldType::kUint8, std::clamp(number, 0, 99));
        r.MarkChanged(dm5020_sow_layout::kGroupBit);
      }
      break;
    }
    case S::kFunki: {
      // Unlike DM5020, an out-of-range Funki pen is refused rather than clamped.
      if (number < 0 || number > funki_sow_layout::kMaxPen) return false;
      Result<bool> moved = MoveSowToFunkiPen(files_, r, static_cast<int16_t>(number));
      if (!moved.ok()) return moved.status();
      if (!*moved) return false;
      if (Status s = SetSowPen(number != 0 ? Number(number) : ""); !s.ok()) return s;
      r.MarkChanged(funki_sow_layout::kPenChangedBit);
      break;
    }
    default: {
      const StationField* f = FindField(c.system, c.field);
      if (f == nullptr) return false;
      if (!c.text) {
        // Integer edits and checks are range-checked, never clamped.
        if (number < f->min || number > f->max) return false;
        r.Set(c.field, number);
      } else if (f->kind == FieldKind::kDate) {
        const ParsedDay day = ParseDayNumber(typed, true, model_.settings().HerdDayBase);
        // An unreadable date leaves the stored day as it was.
        if (day.valid) r.SetAt(f->offset, f->type, day.day);
        r.MarkChanged(uint32_t{1} << c.field);
      } else {
        int32_t value = 0;
        if (c.system == S::kNedap) value = ParseNedapScore(typed);
        if (c.system == S::kBigDutchman) {
          // The Big Dutchman parser also gets the byte currently stored in the field.
          value = ParseBigDutchmanS(typed, static_cast<uint8_t>(r.GetAt(f->offset, f->type)));
        }
        // Text fields of systems without a parser here are set to 0.
        if (c.system == S::kVelos) value = ParseVelosCondition(typed);
        r.Set(c.field, value);
      }
      break;
    }
  }
  // Every accepted edit ends with one write of its own record.
  if (Status s = WriteRecord(c.system); !s.ok()) return s;
  return true;
}

Status FeedingRows::ApplyEventToFeeding(int kind, int16_t day, int piglets) {
  if (!model_.has_sow()) return Status::Ok();
  // Snapshot so that a failed write in any of the three systems restores all copies.
  const std::array<StationRecord, 9> before = records_;
  Status s = ApplyEvent(kind, day, piglets);
  if (!s.ok()) records_ = before;
  return s;
}

Status FeedingRows::ApplyEvent(int kind, int16_t day, int piglets) {
  // The three systems are updated in order DM5020, Funki, Trans; Trans reads the DM5020 day that
  // SetSowPenFeeding has just set.
  const int today = TodayDayNumber();
  StationRecord& so = record(S::kDm5020);
  if (Present(S::kDm5020)) {
    if (kind == kStatusRemoved) {
      // A removal moves the sow out of every pen (pen 0) and keeps the move result only to pass on
      // a failure.
      Result<bool> moved = MoveSowToPen(files_, so, 0);
      if (!moved.ok()) return moved.status();
      so.MarkChanged(kRemovedBit);
      const int mark = so.GetAt(kRemovalMarkOffset, FieldType::kInt16);
      if (mark > 0) so.SetAt(kRemovalMarkOffset, FieldType::kInt16, -mark);
      if (mark == 0) so.SetAt(kRemovalMarkOffset, FieldType::kInt16, kRemovedNeverMarked);
    } else {
      // A pen of -1 is a record never created; it becomes 0 with the created bit.
      if (so.GetAt(dm5020_sow_layout::kPen, FieldType::kInt16) == -1) {
        so.SetAt(dm5020_sow_layout::kPen, FieldType::kInt16, 0);
        so.MarkChanged(dm5020_sow_layout::kCreatedBit);
      }
      // Any non-removal event clears the removed bit.
      so.set_change_bits(so.change_bits() & ~kRemovedBit);
      int8_t state = 0, count = 0;
      int curve = 0;
      // Curve days count from the event: a mating on day 990 seen on day 1000 with a mating offset
      // of 5 gives 1000 + 5 - 990 = 15. A farrowing gives the days since it and keeps its piglets
      // clamped to int8. Any other kind sets state 0, curve 0 and no piglets.
      switch (kind) {
        case kStatusMated:
          state = 1;
          curve = today + model_.set().MatingDayOffset() - day;
          break;
        case kStatusFarrowed:
          state = 2;
          curve = today - day;
          count = static_cast<int8_t>(std::clamp(piglets, -128, 127));
          break;
        case kStatusWeaned:
          state = 3;
          curve = today + model_.set().WeaningDayOffset() - day;
          break;
        default:
          break;
      }
      if (Status s = SetSowPenFeeding(files_, so, state, static_cast<int16_t>(curve), count); !s.ok()) return s;
    }
    // Write sets no bit for DM5020, so this only writes the record.
    if (Status s = Write(S::kDm5020, 0); !s.ok()) return s;
  }
  // Funki takes only kinds from Entered to Weaned. Farrowed day 990 on day 1000 gives 1000 - 990 +
  // 115 = 125, and weaning adds 150 instead.
  if (Present(S::kFunki) && kind >= kStatusEntered && kind <= kStatusWeaned) {
    int value = 0, count = 0;
    if (kind == kStatusMated) value = today - day;
    if (kind == kStatusFarrowed) {
      value = today - day + 115;
      count = piglets;
    }
    if (kind == kStatusWeaned) value = today - day + 150;
    if (Status s = SetFunkiPenOfSow(files_, record(S::kFunki), static_cast<int16_t>(value), count); !s.ok()) {
      return s;
    }
  }
  if (Present(S::kTrans)) {
    StationRecord& t = record(S::kTrans);
    // With DM5020 present the station curve day copies the pen-feeding day; without it only a
    // mating sets the station curve.
    if (Present(S::kDm5020)) {
      t.SetAt(trans_layout::kCurveDay, FieldType::kInt16, so.GetAt(dm5020_sow_layout::kDay, FieldType::kInt16));
      if (Status s = Write(S::kTrans, trans_layout::kFieldCurveDay); !s.ok()) return s;
    } else if (kind == kStatusMated) {
      t.SetAt(trans_layout::kCurveDay, FieldType::kInt16,
              static_cast<int16_t>(today + model_.set().MatingDayOffset() - day));
      if (Status s = Write(S::kTrans, trans_layout::kFieldCurveDay); !s.ok()) return s;
    }
    // Any event after mating takes a sow that is in the station out of it.
    if (t.GetAt(trans_layout::kInStation, FieldType::kInt8) == 1 && kind > kStatusMated) {
      t.SetAt(trans_layout::kInStation, FieldType::kInt8, 0);
      if (Status s = Write(S::kTrans, trans_layout::kFieldInStation); !s.ok()) return s;
    }
  }
  return Status::Ok();
}

Status FeedingRows::ApplyStoredStatus() {
  if (!model_.has_sow()) return Status::Ok();
  const SowRecord& s = model_.sow();
  // Replays the stored status through the same path, including its snapshot and restore.
  return ApplyEventToFeeding(s.status(), s.status_day(), s.piglets_with_sow());
}

}  // namespace veltrano::trugo
