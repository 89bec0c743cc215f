// The field editor of the sow card: one grid that lists every field of one
// event (or the sow's master data) with its label, its value and how it is
// typed. This file holds the per-kind field table, how each field type is
// shown and taken back, and the editor's rows as the grid shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/event_record.h"
#include "handheld/datastore/sow_record.h"

namespace veltrano::trugo {

enum class EditorType {
  kDate,        // DayNumber text; an invalid text is refused
  kTransponder, // the sow's tag number or text tag
  kIdText,      // the DyrId, checked against the gilts
  kTenths,      // shown value / 10 "%.1f"; typed decimal x 10, fraction dropped
  kCount,       // "%d", int16
  kNumber,      // "%d", int16
  kInt32,       // "%ld", int32 (the medicine's journal number)
  kCheck,       // check cell; the flag's state
  kDayOfMonth,  // "%d" of a byte; CheckCollectionDay
  kRule,        // the name of a work-list rule
  kText,        // copied
};

enum class EditorField {
  // Master data (the SowRecord).
  kBirthDay, kTransponder, kLitter, kFarm, kDyrId, kBreed, kEarTag, kIndex,
  // Mating.
  kBoar1, kBoar2, kBoar3, kPregnant, kCollectionDay,
  // Farrowing.
  kBornAlive, kStillborn, kFemalesOrWeak, kDeadFemales, kFostered, kSat, kWeak, kLitterWeight, kLitterId,
  // Weaning.
  kWeaned, kWeight, kToPen, kPartial,
  // Removal.
  kCode1, kCode2,
  // Supplementary registration.
  kSupCode, kSupCount,
  // Medicine.
  kJournal, kAmount, kPigs, kVoucher, kMedicinePerson, kRemark,
  // Work item.
  kRule, kWorkPerson,
};

struct EditorFieldSpec {
  EditorField field;
  int label_row;  // text table 6
  EditorType type;
  int limit;      // the in-place editor's character limit; 0 none
  // Farrowing counts: at most MaxLitterCount.
  bool litter_count = false;
};

// The fields of `kind` (1 master data, 2..8 the event kinds), grid rows 2
// onward in order. Empty for other kinds.
std::span<const EditorFieldSpec> EditorFieldsOfKind(int kind);

// Grid rows of the editor: 0 title, 1 "Dato", 2.. the fields, then the pen.
inline constexpr int kEditorTitleRow = 0;
inline constexpr int kEditorDateRow = 1;
inline constexpr int kEditorFirstFieldRow = 2;
inline constexpr int kEditorPenLimit = 4;

// A typed number for a numeric type, within what the field stores: counts
// and numbers int16, days of month a byte, tenths the typed decimal x 10
// within int16, int32 the journal numbers. nullopt: refused (outside the
// type, never wrapped).
std::optional<int32_t> TakeBackNumber(EditorType type, std::string_view text);

// The field's value on an event (numbers, checks) or its text (texts).
int32_t EventFieldNumber(const EventRecord& e, EditorField field);
std::string EventFieldText(const EventRecord& e, EditorField field);
void SetEventFieldNumber(EventRecord& e, EditorField field, int32_t value);
void SetEventFieldText(EventRecord& e, EditorField field, std::string_view text);

// The same on the master data; the transponder is the editor's own rule.
int32_t SowFieldNumber(const SowRecord& s, EditorField field);
std::string SowFieldText(const SowRecord& s, EditorField field);
void SetSowFieldNumber(SowRecord& s, EditorField field, int32_t value);
void SetSowFieldText(SowRecord& s, EditorField field, std::string_view text);

// A shown value of a numeric type ("%d", "%.1f", "%ld").
std::string FormatEditorNumber(EditorType type, int32_t value);

// The text limit of the transponder row by reader type.
int TransponderLimit(int reader_type);
bool ReaderUsesTextTags(int reader_type);

// One row of the editor as the grid shows it.
struct EditorRow {
  int row = 0;
  std::string label;  // 8-bit
  std::string value;  // 8-bit
  EditorType type = EditorType::kText;
  std::optional<EditorField> field;  // none for the title, "Dato" and pen rows
  int limit = 0;
  bool editable = true;
  bool checked = false;
  int height = 17;                       // 0 hides the row
  std::vector<std::string> choices;      // the rule names of a rule row's drop-down
};

struct EditorContext {
  bool own_record = false;
  bool pen_editable = false;
  bool gilt_files = false;       // HasGiltFiles
  bool sow_courses = false;      // HasSowCourses
  bool fostering_locked = false; // FosteringLocked
  bool pen_row = true;           // StationFiles != 1 and PenSowFiles != 1
  int reader_type = 0;
  int herd_day_base = -1;
  std::vector<std::string> rule_names;  // the rule names of the item's list
};

// The editor's rows for an event (kind 2..8), or for the master data when
// `event` is null.
std::vector<EditorRow> BuildEditorRows(const SowRecord& sow, const EventRecord* event, const EditorContext& context);

}  // namespace veltrano::trugo
