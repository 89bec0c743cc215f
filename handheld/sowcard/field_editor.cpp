/*
 * Describes and drives the sow card's field editor. Per-kind tables list each field's label row,
 * type and length limit. Switch-based accessors map every EditorField to a getter or setter on an
 * EventRecord or on the master-data SowRecord. TakeBackNumber and FormatEditorNumber turn typed
 * text into stored numbers and back, with a range check per type. BuildEditorRows combines these
 * into the grid: a title row, a date row, one row per table entry in order from
 * kEditorFirstFieldRow, and an optional pen row, adjusted by the EditorContext flags.
 */
#include "handheld/sowcard/field_editor.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "handheld/datastore/animal_id.h"
#include "handheld/datastore/day_number.h"
#include "handheld/datastore/text_helpers.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/base/text.h"

namespace veltrano::trugo {
namespace {

using F = EditorField;
using T = EditorType;

// Table indices passed to TableText: labels come from table 6 and the row titles from table 4,
// indexed by kind.
constexpr int kLabelTable = 6;
constexpr int kTitleTable = 4;
constexpr int kDateLabelRow = 12, kPenLabelRow = 37, kEditablePenLabelRow = 38;
// With gilt files the third farrowing count is the female piglets.
constexpr int kFemalesLabelRow = 72;

// Each entry gives the field, its label row in table 6, its type, its character limit (0 for none)
// and, for farrowing counts, the litter-count flag. The order of a table is the order of its grid
// rows.
constexpr EditorFieldSpec kMasterData[] = {
    {F::kBirthDay, 13, T::kDate, 6},  {F::kTransponder, 67, T::kTransponder, 0},
    {F::kLitter, 17, T::kCount, 2},   {F::kFarm, 66, T::kNumber, 3},
    {F::kDyrId, 15, T::kIdText, 11},  {F::kBreed, 14, T::kText, 4},
    {F::kEarTag, 71, T::kText, 6},    {F::kIndex, 16, T::kNumber, 3},
};
constexpr EditorFieldSpec kMating[] = {
    {F::kBoar1, 18, T::kText, 6},       {F::kBoar2, 19, T::kText, 6}, {F::kBoar3, 20, T::kText, 6},
    {F::kPregnant, 44, T::kCheck, 0},   {F::kCollectionDay, 118, T::kDayOfMonth, 2},
};
// kFemalesOrWeak and kWeak share label row 23; BuildEditorRows relabels the first one when gilt
// files are in use.
constexpr EditorFieldSpec kFarrowing[] = {
    {F::kBornAlive, 21, T::kCount, 2, true},     {F::kStillborn, 22, T::kCount, 2, true},
    {F::kFemalesOrWeak, 23, T::kCount, 2, true}, {F::kDeadFemales, 119, T::kCount, 2, true},
    {F::kFostered, 24, T::kCount, 2, true},      {F::kSat, 64, T::kText, 4},
    {F::kWeak, 23, T::kCount, 2, true},          {F::kLitterWeight, 26, T::kTenths, 5},
    {F::kLitterId, 164, T::kText, 8},
};
constexpr EditorFieldSpec kWeaning[] = {
    {F::kWeaned, 25, T::kCount, 2}, {F::kWeight, 26, T::kNumber, 3},
    {F::kToPen, 27, T::kText, 4},   {F::kPartial, 111, T::kCheck, 0},
};
constexpr EditorFieldSpec kRemoval[] = {{F::kCode1, 28, T::kText, 6}, {F::kCode2, 29, T::kText, 6}};
constexpr EditorFieldSpec kSupplementary[] = {{F::kSupCode, 30, T::kText, 6}, {F::kSupCount, 31, T::kNumber, 3}};
constexpr EditorFieldSpec kMedicine[] = {
    {F::kJournal, 32, T::kInt32, 9}, {F::kAmount, 33, T::kTenths, 5},        {F::kPigs, 34, T::kCount, 2},
    {F::kVoucher, 107, T::kCount, 2}, {F::kMedicinePerson, 35, T::kText, 9}, {F::kRemark, 112, T::kText, 7},
};
constexpr EditorFieldSpec kWork[] = {{F::kRule, 36, T::kRule, 0}, {F::kWorkPerson, 35, T::kText, 9}};

std::string Label(int row) { return std::string(TableText(kLabelTable, row)); }

}  // namespace

// Any kind outside 1..8 gives an empty span, so BuildEditorRows then adds no field rows.
std::span<const EditorFieldSpec> EditorFieldsOfKind(int kind) {
  switch (kind) {
    case kEventMasterData: return kMasterData;
    case kEventMating: return kMating;
    case kEventFarrowing: return kFarrowing;
    case kEventWeaning: return kWeaning;
    case kEventRemoval: return kRemoval;
    case kEventSupplementary: return kSupplementary;
    case kEventMedicine: return kMedicine;
    case kEventWorkItem: return kWork;
    default: return {};
  }
}

std::optional<int32_t> TakeBackNumber(EditorType type, std::string_view text) {
  int64_t value = 0;
  // int16 is the default range, kept for counts and numbers; kInt32 and kDayOfMonth replace it
  // below.
  int64_t low = std::numeric_limits<int16_t>::min(), high = std::numeric_limits<int16_t>::max();
  switch (type) {
    case T::kTenths: {
      // The typed decimal is scaled and truncated toward zero: "12.37" becomes 123.7 and then 123,
      // and "-0.05" becomes 0.
      const double tenths = std::trunc(ParseDecimal(text) * 10.0);
      // The test is negated rather than split into two comparisons so that a NaN result fails it
      // and is refused.
      if (!(tenths >= static_cast<double>(low) && tenths <= static_cast<double>(high))) return std::nullopt;
      return static_cast<int32_t>(tenths);
    }
    case T::kInt32:
      low = std::numeric_limits<int32_t>::min();
      high = std::numeric_limits<int32_t>::max();
      break;
    case T::kDayOfMonth:
      low = 0;
      high = 255;
      break;
    case T::kCount:
    case T::kNumber:
      break;
    default:
      // Text, date, check, rule and transponder types have no numeric form here.
      return std::nullopt;
  }
  value = LeadingInteger(text);
  // The parsed value is checked as int64 before narrowing, so "40000" typed as a count is refused
  // instead of wrapping to a negative int16.
  if (value < low || value > high) return std::nullopt;
  return static_cast<int32_t>(value);
}

int32_t EventFieldNumber(const EventRecord& e, EditorField field) {
  switch (field) {
    case F::kPregnant:
    // Both checks read the same kEventKindFlag bit of the kind flags; a field not listed below
    // reads as 0.
    case F::kPartial: return e.has_flag(kEventKindFlag) ? 1 : 0;
    case F::kCollectionDay: return e.extra();
    case F::kBornAlive: return e.born_alive();
    case F::kStillborn: return e.stillborn();
    case F::kFemalesOrWeak: return e.females_or_weak();
    case F::kDeadFemales: return e.dead_females();
    case F::kFostered: return e.fostered();
    case F::kWeak: return e.weak();
    case F::kLitterWeight: return e.litter_weight();
    case F::kWeaned: return e.weaned();
    case F::kWeight: return e.weight();
    case F::kSupCount: return e.count();
    case F::kJournal: return e.journal_number();
    case F::kAmount: return e.amount();
    case F::kPigs: return e.pigs();
    case F::kVoucher: return e.voucher();
    case F::kRule: return e.rule();
    default: return 0;
  }
}

void SetEventFieldNumber(EventRecord& e, EditorField field, int32_t value) {
  // Every field except the journal number is stored as int16. Values from TakeBackNumber for those
  // types are already within int16, so this cast keeps them unchanged.
  const auto v16 = static_cast<int16_t>(value);
  switch (field) {
    case F::kPregnant:
    case F::kPartial:
      // Sets or clears only kEventKindFlag, and keeps the other bits of the kind flags.
      e.set_kind_flags(static_cast<int8_t>(value != 0 ? (e.kind_flags() | kEventKindFlag)
                                                      : (e.kind_flags() & ~kEventKindFlag)));
      break;
    // The collection day is stored as one byte, matching TakeBackNumber's 0..255 range for
    // kDayOfMonth.
    case F::kCollectionDay: e.set_extra(static_cast<uint8_t>(value)); break;
    case F::kBornAlive: e.set_born_alive(v16); break;
    case F::kStillborn: e.set_stillborn(v16); break;
    case F::kFemalesOrWeak: e.set_females_or_weak(v16); break;
    case F::kDeadFemales: e.set_dead_females(v16); break;
    case F::kFostered: e.set_fostered(v16); break;
    case F::kWeak: e.set_weak(v16); break;
    case F::kLitterWeight: e.set_litter_weight(v16); break;
    case F::kWeaned: e.set_weaned(v16); break;
    case F::kWeight: e.set_weight(v16); break;
    case F::kSupCount: e.set_count(v16); break;
    case F::kJournal: e.set_journal_number(value); break;
    case F::kAmount: e.set_amount(v16); break;
    case F::kPigs: e.set_pigs(v16); break;
    case F::kVoucher: e.set_voucher(v16); break;
    case F::kRule: e.set_rule(v16); break;
    default: break;
  }
}

std::string EventFieldText(const EventRecord& e, EditorField field) {
  switch (field) {
    case F::kBoar1: return e.boar(1);
    case F::kBoar2: return e.boar(2);
    case F::kBoar3: return e.boar(3);
    case F::kSat: return e.sat();
    case F::kLitterId: return e.litter_id();
    case F::kToPen: return e.to_pen();
    case F::kCode1: return e.removal_code(1);
    case F::kCode2: return e.removal_code(2);
    case F::kSupCode: return e.code();
    case F::kMedicinePerson: return e.medicine_person();
    case F::kRemark: return e.remark();
    case F::kWorkPerson: return e.work_person();
    default: return {};
  }
}

// Fields without text are ignored here, as numeric fields are in SetEventFieldNumber.
void SetEventFieldText(EventRecord& e, EditorField field, std::string_view text) {
  switch (field) {
    case F::kBoar1: e.set_boar(1, text); break;
    case F::kBoar2: e.set_boar(2, text); break;
    case F::kBoar3: e.set_boar(3, text); break;
    case F::kSat: e.set_sat(text); break;
    case F::kLitterId: e.set_litter_id(text); break;
    case F::kToPen: e.set_to_pen(text); break;
    case F::kCode1: e.set_removal_code(1, text); break;
    case F::kCode2: e.set_removal_code(2, text); break;
    case F::kSupCode: e.set_code(text); break;
    case F::kMedicinePerson: e.set_medicine_person(text); break;
    case F::kRemark: e.set_remark(text); break;
    case F::kWorkPerson: e.set_work_person(text); break;
    default: break;
  }
}

int32_t SowFieldNumber(const SowRecord& s, EditorField field) {
  switch (field) {
    case F::kBirthDay: return s.birth_day();
    // The numeric tag; SowFieldText gives the text-tag form of the same field.
    case F::kTransponder: return s.transponder();
    case F::kLitter: return s.litter();
    case F::kFarm: return s.farm();
    case F::kIndex: return s.index();
    default: return 0;
  }
}

void SetSowFieldNumber(SowRecord& s, EditorField field, int32_t value) {
  const auto v16 = static_cast<int16_t>(value);
  switch (field) {
    case F::kBirthDay: s.set_birth_day(v16); break;
    case F::kTransponder: s.set_transponder(value); break;
    case F::kLitter: s.set_litter(v16); break;
    case F::kFarm: s.set_farm(v16); break;
    case F::kIndex: s.set_index(v16); break;
    default: break;
  }
}

std::string SowFieldText(const SowRecord& s, EditorField field) {
  switch (field) {
    case F::kDyrId: return s.dyr_id();
    case F::kBreed: return s.breed();
    case F::kEarTag: return s.ear_tag();
    case F::kTransponder: return s.text_transponder();
    default: return {};
  }
}

void SetSowFieldText(SowRecord& s, EditorField field, std::string_view text) {
  switch (field) {
    case F::kDyrId: s.set_dyr_id(text); break;
    case F::kBreed: s.set_breed(text); break;
    case F::kEarTag: s.set_ear_tag(text); break;
    case F::kTransponder: s.set_text_transponder(text); break;
    default: break;
  }
}

// Tenths are shown with one decimal: 123 gives "12.3" and -5 gives "-0.5". 24 characters hold any
// int32 in "%d".
std::string FormatEditorNumber(EditorType type, int32_t value) {
  char text[24];
  if (type == T::kTenths) {
    std::snprintf(text, sizeof text, "%.1f", value / 10.0);
  } else {
    std::snprintf(text, sizeof text, "%d", value);
  }
  return text;
}

// Reader types 6 and 8 use text tags; TransponderLimit gives them the longest limits, 15 and 12.
bool ReaderUsesTextTags(int reader_type) { return reader_type == 6 || reader_type == 8; }

int TransponderLimit(int reader_type) {
  switch (reader_type) {
    case 6: return 15;
    case 8: return 12;
    case 0:
    case 1: return 10;
    case 2: return 11;
    case 3: return 5;
    default: return 4;
  }
}

std::vector<EditorRow> BuildEditorRows(const SowRecord& sow, const EventRecord* event, const EditorContext& c) {
  // With no event, the kind is master data, and only SowRecord accessors are used below.
  const int kind = event != nullptr ? event->EditedKind() : kEventMasterData;
  std::vector<EditorRow> rows;
  EditorRow title;
  title.row = kEditorTitleRow;
  title.value = std::string(TableText(kTitleTable, kind));
  title.editable = false;
  title.height = 18;
  rows.push_back(title);

  // Kind kEventMedicine can only come from a non-null event, so the dereference after it is
  // reached only with an event. A medicine that already has a journal number, while sow courses
  // are in use, keeps its date and journal number read-only.
  const bool locked_medicine = kind == kEventMedicine && c.sow_courses && event->journal_number() > 0;
  EditorRow date;
  date.row = kEditorDateRow;
  date.label = Label(kDateLabelRow);
  date.type = T::kDate;
  date.limit = 6;
  // An event shows its own day; master data shows the sow's entry day. Both are formatted against
  // herd_day_base.
  date.value = std::string(FormatDayNumber(event != nullptr ? event->day() : sow.entry_day(), c.herd_day_base).view());
  date.editable = c.own_record && !locked_medicine;
  rows.push_back(date);

  int row = kEditorFirstFieldRow;
  for (const EditorFieldSpec& spec : EditorFieldsOfKind(kind)) {
    EditorRow r;
    r.row = row++;
    r.label = Label(spec.label_row);
    r.type = spec.type;
    r.field = spec.field;
    r.limit = spec.limit;
    switch (spec.type) {
      case T::kCheck:
        // Check fields exist only in event tables, so the event is always present here.
        r.checked = EventFieldNumber(*event, spec.field) != 0;
        break;
      case T::kText:
      case T::kIdText:
        // For master data the text comes from the sow. This covers kIdText, which is used only by
        // the DyrId.
        r.value = event != nullptr ? EventFieldText(*event, spec.field) : SowFieldText(sow, spec.field);
        break;
      case T::kDate:
        // Only the master-data birthday has type kDate among the table fields.
        r.value = std::string(FormatDayNumber(SowFieldNumber(sow, spec.field), c.herd_day_base).view());
        break;
      case T::kTransponder:
        r.limit = TransponderLimit(c.reader_type);
        // The row's limit and value follow the reader: text-tag readers show the stored text tag,
        // and the others show the numeric tag formatted as an animal id.
        r.value = ReaderUsesTextTags(c.reader_type) ? sow.text_transponder() : FormatAnimalId(sow.transponder());
        break;
      case T::kRule: {
        const int rule = event->rule();
        // Rules are numbered from 1 into rule_names: rule 2 shows rule_names[1]. A rule of 0 or
        // beyond the list leaves the value empty.
        if (rule >= 1 && rule <= static_cast<int>(c.rule_names.size())) {
          r.value = c.rule_names[static_cast<size_t>(rule - 1)];
        }
        // A work item with extra() == 1 keeps its rule read-only; any other work item offers every
        // rule name as a drop-down choice.
        if (event->extra() == 1) {
          r.editable = false;
        } else {
          r.choices = c.rule_names;
        }
        break;
      }
      default: {
        const int32_t v = event != nullptr ? EventFieldNumber(*event, spec.field) : SowFieldNumber(sow, spec.field);
        r.value = FormatEditorNumber(spec.type, v);
        break;
      }
    }
    if (spec.field == F::kFemalesOrWeak && c.gilt_files) r.label = Label(kFemalesLabelRow);
    // A height of 0 hides the dead-females row when there are no gilt files.
    if (spec.field == F::kDeadFemales && !c.gilt_files) r.height = 0;
    if (spec.field == F::kFostered && c.fostering_locked) r.editable = false;
    if (spec.field == F::kJournal && locked_medicine) r.editable = false;
    rows.push_back(r);
  }
  // The pen row takes the next row number after the last field and has no field. Its label depends
  // on whether the pen is editable.
  if (c.pen_row) {
    EditorRow pen;
    pen.row = row;
    pen.label = Label(c.pen_editable ? kEditablePenLabelRow : kPenLabelRow);
    pen.value = event != nullptr ? event->pen() : sow.entry_pen();
    pen.limit = kEditorPenLimit;
    rows.push_back(pen);
  }
  return rows;
}

}  // namespace veltrano::trugo
