/*
 * Turns commits from the sow card's cycle grid, its list pages and its field editor into changes
 * of the event rows and sow record that model_ holds. Each commit first passes a repeat filter
 * keyed by source (0 cycle grid, 1 editor, 2 + page for lists), then is checked against status
 * windows, neighbouring rows or typed limits, and is written back through StoreRow or WriteSow. An
 * EditOutcome tells the caller what to redraw or recompute. After changes to the last main row,
 * FeedingStateOf derives what the feeding applier receives. The field editor works on copies in
 * editor_, which only CloseEditorWithOk writes; DiscardEditor drops them.
 */
#include "handheld/sowcard/event_editing.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <utility>

#include "handheld/datastore/animal_id.h"
#include "handheld/datastore/day_number.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/registers/courses/treatment_courses.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/sowcard/card_opening.h"
#include "handheld/sowcard/cycle_history.h"
#include "handheld/sowcard/sow_navigation.h"
#include "platform/base/text.h"

namespace veltrano::trugo {
namespace {

using F = EditorField;

// Table and row of the message shown when a transponder already belongs to another sow.
constexpr int kEditMessageTable = 3;
constexpr int kTagTakenRow = 17;  // "Transponder %s findes allerede ved %s"
constexpr std::string_view kTagCaption = "Trans.";

// The default status is Ok, so a refusal without a status means the typed value was rejected; a
// failed write carries its error instead.
EditOutcome Refused(Status status = Status::Ok()) {
  EditOutcome out;
  out.answer = kEditRefused;
  out.status = std::move(status);
  return out;
}

// The event field a cycle-grid column edits.
std::optional<EditorField> CycleColumnField(int column) {
  switch (column) {
    case cycle_col::kBoar1: return F::kBoar1;
    case cycle_col::kBoar2: return F::kBoar2;
    case cycle_col::kBoar3: return F::kBoar3;
    case cycle_col::kPregnant: return F::kPregnant;
    case cycle_col::kCollection: return F::kCollectionDay;
    case cycle_col::kBornAlive: return F::kBornAlive;
    case cycle_col::kStillborn: return F::kStillborn;
    case cycle_col::kFemalesOrWeak: return F::kFemalesOrWeak;
    case cycle_col::kDeadFemales: return F::kDeadFemales;
    case cycle_col::kFostered: return F::kFostered;
    case cycle_col::kSat: return F::kSat;
    case cycle_col::kWeanedCount: return F::kWeaned;
    case cycle_col::kWeight: return F::kWeight;
    case cycle_col::kToPen: return F::kToPen;
    case cycle_col::kPartial: return F::kPartial;
    default: return std::nullopt;
  }
}

// Returns null when the event's kind has no such field, for example the born-alive column on a
// mating row, and the edit is then refused.
const EditorFieldSpec* FindSpec(int kind, EditorField field) {
  for (const EditorFieldSpec& spec : EditorFieldsOfKind(kind)) {
    if (spec.field == field) return &spec;
  }
  return nullptr;
}

// The kind of the main event a new-event cell of the cycle grid makes.
int KindOfCycleColumn(int column) {
  if (column <= cycle_col::kCollection) return kEventMating;
  if (column <= cycle_col::kSat) return kEventFarrowing;
  return kEventWeaning;
}

// Returns 0 for the cycle pages and any other page; both callers refuse or do nothing on 0.
int KindOfListPage(int page) {
  switch (page) {
    case kPageSupplementary: return kEventSupplementary;
    case kPageMedicine: return kEventMedicine;
    case kPageWork: return kEventWorkItem;
    default: return 0;
  }
}

}  // namespace

// Looks only at the first `count` rows, clamped to the list size. With none, the sow counts as
// master data on her entry day with 0 piglets.
FeedingState FeedingStateOf(const SowRecord& sow, const EventRowList& main, int count) {
  count = std::min(count, main.count());
  if (count <= 0) return {kEventMasterData, sow.entry_day(), 0};
  const EventRecord& last = main.rows[static_cast<size_t>(count - 1)];
  const int kind = last.EditedKind();
  if (kind == kEventFarrowing) return {kind, last.day(), last.born_alive() + last.fostered()};
  if (kind != kEventWeaning || !last.has_flag(kEventKindFlag)) return {kind, last.day(), 0};
  // Partly weaned: still nursing the piglets her partial weanings left.
  int weaned = 0;
  for (int i = count - 1; i >= 0; --i) {
    const EventRecord& e = main.rows[static_cast<size_t>(i)];
    if (e.EditedKind() == kEventFarrowing) {
      return {kEventFarrowing, e.day(), std::max(0, e.born_alive() + e.fostered() - weaned)};
    }
    if (e.EditedKind() != kEventWeaning) break;
    weaned += e.weaned();
  }
  return {kEventFarrowing, last.day(), 0};
}

// The follower lambda captures `this` and stores each appended event's feeding status in
// appended_feeding_, so the status can be reported after the append returns. Without an applier it
// records Ok.
void EventEditing::set_feeding_applier(FeedingApplier f) {
  feeding_ = std::move(f);
  model_.set_feeding_follower([this](int kind, int16_t day, int piglets) {
    appended_feeding_ = feeding_ ? feeding_(true, kind, day, piglets) : Status::Ok();
  });
}

// Clears the previous status first, so a feeding error from an earlier append is not reported for
// this one.
Status EventEditing::AppendEvent(int kind, int16_t day, int16_t rule) {
  appended_feeding_ = Status::Ok();
  return model_.AppendEvent(kind, day, rule);
}

// --- Windows ---------------------------------------------------------------

void EventEditing::Show(const WindowCheck& check, bool quiet) {
  // A passed check shows nothing. In quiet mode only illegal results are shown; otherwise every
  // failure is shown.
  if (check.passed || (quiet && !check.illegal)) return;
  prompts_.MessageBox(check.message, kProgramCaption, PromptButtons::kOk);
}

// Remembers the window's limit day in window_limit_day_ whether or not the check passes.
bool EventEditing::CheckStatusWindow(int kind, int day, int status_before, int day_before, bool quiet) {
  const WindowCheck c = StatusWindows(model_.settings()).CheckStatusWindow(kind, day, status_before, day_before);
  window_limit_day_ = c.limit_day;
  Show(c, quiet);
  return c.passed;
}

// Checks the edited event against the event that follows it; failures are always shown.
bool EventEditing::CheckNextEvent(int kind, int day, int next_kind, int next_day) {
  const WindowCheck c = StatusWindows(model_.settings()).CheckNextEvent(kind, day, next_kind, next_day);
  window_limit_day_ = c.limit_day;
  Show(c, false);
  return c.passed;
}

// Row 0 is compared with the sow's entry (kStatusEntered on her entry day), and any later row with
// the row before it. When a row follows, it must also accept the new day.
bool EventEditing::CheckMainDate(int row, int kind, int day) {
  const EventRowList& main = model_.lists().main;
  int status_before = kStatusEntered;
  int day_before = model_.sow().entry_day();
  if (row > 0) {
    const EventRecord& before = main.rows[static_cast<size_t>(row - 1)];
    status_before = before.EditedKind();
    day_before = before.day();
  }
  if (!CheckStatusWindow(kind, day, status_before, day_before, false)) return false;
  if (row + 1 < main.count()) {
    const EventRecord& next = main.rows[static_cast<size_t>(row + 1)];
    if (!CheckNextEvent(kind, day, next.EditedKind(), next.day())) return false;
  }
  return true;
}

// Returns 0 for text that is no valid day; every caller treats 0 as a refusal.
int EventEditing::ParseDay(std::string_view text) const {
  const ParsedDay p = ParseDayNumber(text, false, model_.settings().HerdDayBase);
  return p.valid ? p.day : 0;
}

// With the check, an illegal event is not appended and false is returned. A day outside the window
// but not illegal is moved to the window's limit day before the append. Messages stay quiet except
// for illegal results.
Result<bool> EventEditing::AppendMainEventToday(int kind, bool check_window) {
  int day = TodayDayNumber();
  if (check_window) {
    const WindowCheck c = StatusWindows(model_.settings()).CheckStatusWindow(kind, day, model_.status(),
                                                                            model_.status_day());
    window_limit_day_ = c.limit_day;
    Show(c, true);
    if (c.illegal) return false;
    if (!c.passed) day = c.limit_day;
  }
  if (Status s = AppendEvent(kind, static_cast<int16_t>(day), 0); !s.ok()) return s;
  return true;
}

// --- Feeding -------------------------------------------------------------------

Status EventEditing::FeedLatestMainEvent(bool refresh) {
  if (!feeding_ || !model_.has_sow()) return Status::Ok();
  const EventRowList& main = model_.lists().main;
  const FeedingState f = FeedingStateOf(model_.sow(), main, main.count());
  return feeding_(refresh, f.kind, f.day, f.piglets);
}

// Feeds from a copy of the main list with the editor's unsaved event in its row, so feeding
// follows the editor before anything is stored. editor_.row must be a main-list index.
Status EventEditing::FeedWithEditedRow() {
  if (!feeding_) return Status::Ok();
  EventRowList main = model_.lists().main;
  main.rows[static_cast<size_t>(editor_.row)] = editor_.event;
  const FeedingState f = FeedingStateOf(model_.sow(), main, main.count());
  return feeding_(true, f.kind, f.day, f.piglets);
}

// Clamps to the int8 range, so 200 is stored as 127.
Status EventEditing::RememberSowPiglets(int16_t weaned) {
  SowRecord s = model_.sow();
  s.set_piglets_with_sow(static_cast<int8_t>(std::clamp<int>(weaned, -128, 127)));
  return model_.WriteSow(s, 0);
}

// Only supplementary rows can change the piglets, and only while a piglet loss range is set, so
// only they ask for a recompute.
bool EventEditing::ChangesPiglets(int kind) const {
  return kind == kEventSupplementary && model_.settings().PigletLossRangeInUse();
}

// Returns the 1-based index of the name, searching from the end so that a duplicate name gives the
// later index. For example, "A" in {"A","B","A"} gives 3. It returns 0 when the name is missing or
// no name provider is set.
int16_t EventEditing::RuleByName(int list, std::string_view name) const {
  if (!rule_names_) return 0;
  const std::vector<std::string> names = rule_names_(list);
  for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) {
    if (names[static_cast<size_t>(i)] == name) return static_cast<int16_t>(i + 1);
  }
  return 0;
}

// --- Typed values ------------------------------------------------------------------

bool EventEditing::TakeEventField(const EditorFieldSpec& spec, EventRecord& e, std::string_view text, bool checked) {
  const HandheldSettings& settings = model_.settings();
  RememberedTexts& remembered = model_.set().remembered_texts();
  switch (spec.type) {
    case EditorType::kText: {
      // With Code99Window set, code 99 is refused on an event more than 4 days after the status
      // day.
      if (spec.field == F::kSupCode && settings.Code99Window != 0 && TrimBlanks(text) == "99" &&
          e.day() > model_.status_day() + 4) {
        return false;
      }
      SetEventFieldText(e, spec.field, text);
      // Reads the text back, so the remembered boar or person is what the field actually kept.
      const std::string stored = EventFieldText(e, spec.field);
      if (spec.field == F::kBoar1) remembered.LastBoar1 = stored;
      if (spec.field == F::kBoar2) remembered.LastBoar2 = stored;
      if (spec.field == F::kBoar3) remembered.LastBoar3 = stored;
      if (spec.field == F::kMedicinePerson || spec.field == F::kWorkPerson) remembered.LastPerson = stored;
      return true;
    }
    case EditorType::kCheck:
      SetEventFieldNumber(e, spec.field, checked ? 1 : 0);
      return true;
    case EditorType::kRule: {
      // A name that is no rule of the list leaves the rule as it is.
      const int16_t rule = RuleByName(e.rule_list(), text);
      // An empty name clears the rule to 0; a non-empty unknown name is refused.
      if (rule == 0 && !text.empty()) return false;
      e.set_rule(rule);
      return true;
    }
    default:
      break;
  }
  const std::optional<int32_t> value = TakeBackNumber(spec.type, text);
  if (!value) return false;
  // Number limits: the collection day must fit the event's day, litter counts may not exceed
  // MaxLitterCount, and dead females may not exceed the row's stillborn. Females or weak may not
  // exceed its born alive, but this applies only with gilt files.
  if (spec.type == EditorType::kDayOfMonth && !CheckCollectionDay(*value, e.day())) return false;
  if (spec.litter_count && *value > settings.MaxLitterCount) return false;
  if (spec.field == F::kFemalesOrWeak && model_.set().flags().HasGiltFiles != 0 && *value > e.born_alive()) {
    return false;
  }
  if (spec.field == F::kDeadFemales && *value > e.stillborn()) return false;
  SetEventFieldNumber(e, spec.field, *value);
  return true;
}

// Puts the changed row in place before RewriteEvent writes it. If the write fails, the stored row
// goes back, so the list keeps matching the file.
EditOutcome EventEditing::StoreRow(int kind, int row, const EventRecord& changed) {
  EventRowList& list = model_.lists().ForKind(kind);
  const EventRecord stored = list.rows[static_cast<size_t>(row)];
  list.rows[static_cast<size_t>(row)] = changed;
  if (Status s = model_.RewriteEvent(kind, row); !s.ok()) {
    list.rows[static_cast<size_t>(row)] = stored;
    return Refused(std::move(s));
  }
  return {};
}

// --- The cycle grid ------------------------------------------------------------------

EditOutcome EventEditing::EndCycleEdit(int item, int column, std::string_view text, bool checked, bool accepted) {
  // Ignores cancelled commits and commits with no sow open. A commit equal to the last accepted
  // key is dropped, and a key is only remembered once its edit is accepted.
  if (!accepted || !model_.has_sow()) return {};
  EditKey key{0, item, column, std::string(text), checked};
  if (IsRepeat(key)) return {};
  EditOutcome out = CycleEdit(item, column, text, checked);
  if (out.answer == kEditAccepted) Accept(std::move(key));
  return out;
}

EditOutcome EventEditing::CycleEdit(int item, int column, std::string_view text, bool checked) {
  EventRowList& main = model_.lists().main;
  // Date columns: on the new-event row (item < 0), the day is checked against the current status
  // and appended as a new main event. On an existing row it is checked against the neighbouring
  // rows and stored. Both redraw the page.
  if (column == cycle_col::kMated || column == cycle_col::kFarrowed || column == cycle_col::kWeaned) {
    const int kind = KindOfCycleColumn(column);
    const int day = ParseDay(text);
    if (day == 0) return Refused();
    if (item < 0) {
      if (!CheckStatusWindow(kind, day, model_.status(), model_.status_day(), false)) return Refused();
      if (Status s = AppendEvent(kind, static_cast<int16_t>(day), 0); !s.ok()) return Refused(std::move(s));
      EditOutcome out;
      out.status = appended_feeding_;
      out.show_page = true;
      return out;
    }
    if (item >= main.count() || !CheckMainDate(item, kind, day)) return Refused();
    EventRecord changed = main.rows[static_cast<size_t>(item)];
    changed.set_day(static_cast<int16_t>(day));
    EditOutcome out = StoreRow(kEventMating, item, changed);
    if (out.answer != kEditAccepted) return out;
    // Only a change of the last main row can change what the sow is fed.
    if (IsLastMainRow(item)) out.status = FeedLatestMainEvent(true);
    out.show_page = true;
    return out;
  }
  const std::optional<EditorField> field = CycleColumnField(column);
  if (!field || item < 0 || item >= main.count()) return Refused();
  EventRecord changed = main.rows[static_cast<size_t>(item)];
  const EditorFieldSpec* spec = FindSpec(changed.EditedKind(), *field);
  if (spec == nullptr || !TakeEventField(*spec, changed, text, checked)) return Refused();
  EditOutcome out = StoreRow(kEventMating, item, changed);
  if (out.answer != kEditAccepted) return out;
  // Born alive and fostered change the piglets she nurses, so she is refed; stillborn and weight
  // only change statistics. The weaned count is kept on the sow, and the partial flag changes the
  // grid's rows, so the grid is rebuilt.
  switch (*field) {
    case F::kBornAlive:
    case F::kFostered:
      out.recompute = true;
      if (IsLastMainRow(item)) out.status = FeedLatestMainEvent(true);
      break;
    case F::kStillborn:
    case F::kWeight:
      out.recompute = true;
      break;
    case F::kWeaned:
      out.recompute = true;
      if (IsLastMainRow(item)) out.status = RememberSowPiglets(changed.weaned());
      break;
    case F::kPartial:
      out.rebuild = true;
      if (IsLastMainRow(item)) out.status = FeedLatestMainEvent(true);
      break;
    default:
      break;
  }
  return out;
}

// --- The list pages ------------------------------------------------------------------------

EditOutcome EventEditing::EndListEdit(int page, int item, int column, std::string_view text,
                                      std::string_view column2_text, bool accepted) {
  // The source 2 + page keeps keys of different list pages from matching each other, or matching
  // the cycle grid (0) or the editor (1).
  if (!accepted || !model_.has_sow()) return {};
  EditKey key{2 + page, item, column, std::string(text), false};
  if (IsRepeat(key)) return {};
  EditOutcome out = ListEdit(page, item, column, text, column2_text);
  if (out.answer == kEditAccepted) Accept(std::move(key));
  return out;
}

EditOutcome EventEditing::ListEdit(int page, int item, int column, std::string_view text,
                                   std::string_view column2_text) {
  const int kind = KindOfListPage(page);
  if (kind == 0) return Refused();
  EventRowList& list = model_.lists().ForKind(kind);
  // Column 1 is the date, which may not lie before the status day. A new item is appended with
  // that day (work items also get the rule named in column 2) and becomes the last row, whose
  // index is returned in entry.
  if (column == 1) {
    const int day = ParseDay(text);
    if (day == 0 || day < model_.status_day()) return Refused();
    EditOutcome out;
    if (item < 0) {
      const int16_t rule = kind == kEventWorkItem ? RuleByName(model_.status(), column2_text) : 0;
      if (Status s = AppendEvent(kind, static_cast<int16_t>(day), rule); !s.ok()) return Refused(std::move(s));
      out.entry = list.count() - 1;
    } else {
      if (item >= list.count()) return Refused();
      EventRecord changed = list.rows[static_cast<size_t>(item)];
      changed.set_day(static_cast<int16_t>(day));
      out = StoreRow(kind, item, changed);
      if (out.answer != kEditAccepted) return out;
      out.entry = item;
    }
    out.show_page = true;
    out.recompute = ChangesPiglets(kind);
    return out;
  }
  // Columns from 2 on map onto the page's field list; for example, medicine column 3 gives
  // kAmount. Columns past the list are refused.
  if (item < 0 || item >= list.count()) return Refused();
  EventRecord changed = list.rows[static_cast<size_t>(item)];
  static constexpr EditorField kSupplementaryColumns[] = {F::kSupCode, F::kSupCount};
  static constexpr EditorField kMedicineColumns[] = {F::kJournal, F::kAmount, F::kPigs, F::kVoucher,
                                                     F::kMedicinePerson, F::kRemark};
  static constexpr EditorField kWorkColumns[] = {F::kRule, F::kWorkPerson};
  std::span<const EditorField> columns = kind == kEventSupplementary ? std::span<const EditorField>(kSupplementaryColumns)
                                         : kind == kEventMedicine    ? std::span<const EditorField>(kMedicineColumns)
                                                                     : std::span<const EditorField>(kWorkColumns);
  const int index = column - 2;
  if (index < 0 || index >= static_cast<int>(columns.size())) return Refused();
  const EditorField field = columns[static_cast<size_t>(index)];
  const EditorFieldSpec* spec = FindSpec(kind, field);
  if (field == F::kJournal) {
    const std::optional<int32_t> number = TakeBackNumber(EditorType::kInt32, text);
    if (!number) return Refused();
    Result<bool> ok = CheckJournal(kind, item, changed.day(), *number, changed.journal_number());
    if (!ok.ok()) return Refused(ok.status());
    if (!*ok) return Refused();
    changed.set_journal_number(*number);
  } else if (spec == nullptr || !TakeEventField(*spec, changed, text, false)) {
    return Refused();
  }
  EditOutcome out = StoreRow(kind, item, changed);
  if (out.answer != kEditAccepted) return out;
  // Only the journal, rule and code columns ask for the page to be redrawn.
  out.show_page = field == F::kJournal || field == F::kRule || field == F::kSupCode;
  out.recompute = ChangesPiglets(kind);
  out.entry = item;
  return out;
}

// --- Enter on a page cell ---------------------------------------------------------------

Result<Activation> EventEditing::ActivatePageCell(int page, int grid_row, int column, int item,
                                                  bool editable_new_cell, std::string_view column2_text) {
  Activation act;
  // An empty Activation means nothing happens: no sow, a page outside the card's range, or the
  // header row.
  if (!model_.has_sow() || page < kPageMating || page > kPageWork || grid_row <= 0) return act;
  const bool cycle = page <= kPageOverview;
  const int list_kind = cycle ? 0 : KindOfListPage(page);
  // On cycle pages every column past parity opens the editor, and on list pages only the date
  // column does. A new-event cell only opens it when that cell is editable.
  if ((cycle && column >= 1) || (!cycle && column == 1)) {
    if (item < 0 && !editable_new_cell) return act;
    const EventRowList& main = model_.lists().main;
    // Born alive or females or weak on the last main row, when it is a farrowing and the hold has
    // at least one series, go to gilt numbering instead of the editor.
    if (cycle && item >= 0 && (column == cycle_col::kBornAlive || column == cycle_col::kFemalesOrWeak) &&
        IsLastMainRow(item) && model_.set().hold().series_count >= 1 &&
        main.rows[static_cast<size_t>(item)].EditedKind() == kEventFarrowing) {
      const EventRecord& farrowing = main.rows[static_cast<size_t>(item)];
      act.what = Activation::kGiltNumbering;
      act.row = item;
      act.females = farrowing.females_or_weak();
      act.day = farrowing.day();
      return act;
    }
    int kind = list_kind;
    int row = item;
    bool own = true;
    // A new cell first appends its event: cycle pages append a main event today after a quiet
    // window check, and list pages append with day 0. The editor then opens on the new last row.
    if (item < 0) {
      if (cycle) {
        kind = KindOfCycleColumn(column);
        Result<bool> made = AppendMainEventToday(kind, true);
        if (!made.ok()) return made.status();
        if (!*made) return act;
      } else {
        const int16_t rule = kind == kEventWorkItem ? RuleByName(model_.status(), column2_text) : 0;
        if (Status s = AppendEvent(kind, 0, rule); !s.ok()) return s;
      }
      row = model_.lists().ForKind(kind).count() - 1;
    } else {
      if (cycle) kind = main.rows[static_cast<size_t>(item)].EditedKind();
      const EventRowList& list = model_.lists().ForKind(kind);
      if (item >= list.count()) return act;
      // A row is the handheld's own when its file position is at or above the desktop base count
      // of "Haen.dat".
      own = list.positions[static_cast<size_t>(item)] >= model_.set().header(DataFileId::kHaen).base_count;
    }
    const EventRowList& list = model_.lists().ForKind(kind);
    // The pen is editable only on the last written record whose pen is still the sow's current
    // pen.
    const bool pen_editable = list.positions[static_cast<size_t>(row)] == model_.last_position() &&
                              list.rows[static_cast<size_t>(row)].pen() == model_.sow().current_pen();
    OpenEditor(kind, row, own, pen_editable);
    act.what = Activation::kEditor;
    act.row = row;
    // A feeding error from the append is returned after the editor has opened.
    if (item < 0 && !appended_feeding_.ok()) return appended_feeding_;
    return act;
  }
  // Column 2 of a list page opens a picker: the rule editor for work items (the rule index is
  // 0-based, so -1 means no match), the code list for supplementary rows, or the journal list for
  // medicine rows.
  if (!cycle && column == 2 && item >= 0 && item < model_.lists().ForKind(list_kind).count()) {
    const EventRecord& e = model_.lists().ForKind(list_kind).rows[static_cast<size_t>(item)];
    act.row = item;
    if (list_kind == kEventWorkItem) {
      act.what = Activation::kRuleEditor;
      act.rule_index = RuleByName(model_.status(), column2_text) - 1;
    } else if (list_kind == kEventSupplementary) {
      act.what = Activation::kCodeList;
      act.code = e.code();
    } else {
      act.what = Activation::kJournalList;
      act.journal = e.journal_number();
    }
  }
  return act;
}

Result<bool> EventEditing::CheckJournal(int kind, int row, int16_t day, int32_t number, int32_t old_number) {
  // Only medicine rows with sow courses are checked. A stored journal number may not change, and a
  // number of 0 or below passes without registering anything.
  if (kind != kEventMedicine || model_.set().flags().HasSowCourses == 0) return true;
  // With courses a stored journal number stays: its course records point here.
  if (old_number > 0) return false;
  if (number <= 0) return true;
  const int64_t position = model_.lists().medicine.positions[static_cast<size_t>(row)];
  // Registers the treatment with the row's file position; the number is accepted only when the
  // register answers kTreatmentAccepted, and errors pass through.
  Result<int> r = RegisterSowTreatment(model_.set(), prompts_, model_.sow().file_number(), day, number,
                                       static_cast<int32_t>(position));
  if (!r.ok()) return r.status();
  return *r == kTreatmentAccepted;
}

// Stores what a picker chose: a code on supplementary rows or a journal number on medicine rows.
// Other kinds are refused.
EditOutcome EventEditing::StorePageChoice(int kind, int row, std::string_view code, int32_t journal) {
  EventRowList& list = model_.lists().ForKind(kind);
  if (row < 0 || row >= list.count()) return Refused();
  EventRecord changed = list.rows[static_cast<size_t>(row)];
  if (kind == kEventSupplementary) {
    changed.set_code(code);
  } else if (kind == kEventMedicine) {
    Result<bool> ok = CheckJournal(kind, row, changed.day(), journal, changed.journal_number());
    if (!ok.ok()) return Refused(ok.status());
    if (!*ok) return Refused();
    changed.set_journal_number(journal);
  } else {
    return Refused();
  }
  EditOutcome out = StoreRow(kind, row, changed);
  out.show_page = out.answer == kEditAccepted;
  out.recompute = out.show_page && ChangesPiglets(kind);
  return out;
}

// --- The field editor ---------------------------------------------------------------------

void EventEditing::OpenEditor(int kind, int row, bool own_record, bool pen_editable) {
  // The editor works on copies of the sow and, except for master data (row -1), of the event; the
  // model's data stays unchanged until CloseEditorWithOk.
  editor_ = EditorState{};
  editor_.kind = kind;
  editor_.row = row;
  editor_.own_record = own_record;
  editor_.pen_editable = pen_editable;
  editor_.sow = model_.sow();
  if (kind != kEventMasterData) editor_.event = model_.lists().ForKind(kind).rows[static_cast<size_t>(row)];
  last_edit_.reset();
}

std::vector<EditorRow> EventEditing::EditorRows(const EditorContext& context) const {
  // The editor's own-record and pen flags override the caller's, and work items get the rule names
  // of their list.
  EditorContext c = context;
  c.own_record = editor_.own_record;
  c.pen_editable = editor_.pen_editable;
  if (editor_.kind == kEventWorkItem && rule_names_) c.rule_names = rule_names_(editor_.event.rule_list());
  return BuildEditorRows(editor_.sow, editor_.kind == kEventMasterData ? nullptr : &editor_.event, c);
}

EditOutcome EventEditing::EndEditorEdit(int row, std::string_view text, bool checked, bool accepted) {
  if (!accepted || !editor_open()) return {};
  EditKey key{1, row, 0, std::string(text), checked};
  if (IsRepeat(key)) return {};
  EditOutcome out = EditorEdit(row, text, checked);
  if (out.answer == kEditAccepted) {
    // Marks the editor changed, so CloseEditorWithOk writes the copies.
    editor_.changed = true;
    Accept(std::move(key));
  }
  return out;
}

EditOutcome EventEditing::EditorEdit(int row, std::string_view text, bool checked) {
  const auto fields = EditorFieldsOfKind(editor_.kind);
  // Rows follow the editor's layout: the date row, then one row per field of the kind, then the
  // pen row right after the last field.
  if (row == kEditorDateRow) return EndEditorDate(text);
  const int index = row - kEditorFirstFieldRow;
  if (index >= 0 && index < static_cast<int>(fields.size())) {
    return EndEditorField(fields[static_cast<size_t>(index)], text, checked);
  }
  if (index == static_cast<int>(fields.size())) return EndEditorPen(text);
  return Refused();
}

EditOutcome EventEditing::EndEditorDate(std::string_view text) {
  const int day = ParseDay(text);
  if (day == 0) return Refused();
  const SowEventLists& lists = model_.lists();
  const int kind = editor_.kind;
  const int row = editor_.row;
  // The entry day may not lie before the birth day or after the first row of any list. It goes
  // into the copy without refilling the editor.
  if (kind == kEventMasterData) {
    if (day < editor_.sow.birth_day()) return Refused();
    for (const EventRowList* list : {&lists.main, &lists.supplementary, &lists.medicine, &lists.work}) {
      if (!list->empty() && day > list->rows.front().day()) return Refused();
    }
    editor_.sow.set_entry_day(static_cast<int16_t>(day));
    return {};
  }
  // A medicine row already bound to a course keeps its date.
  if (kind == kEventMedicine && model_.set().flags().HasSowCourses != 0 && editor_.event.journal_number() > 0) {
    return Refused();
  }
  // A removal may not come before the entry day, before the previous main row, or before the last
  // row of any other list.
  if (kind == kEventRemoval) {
    if (day < model_.sow().entry_day()) return Refused();
    if (lists.main.count() >= 2 && row > 0 && day < lists.main.rows[static_cast<size_t>(row - 1)].day()) {
      return Refused();
    }
    for (const EventRowList* list : {&lists.supplementary, &lists.medicine, &lists.work}) {
      if (!list->empty() && day < list->rows.back().day()) return Refused();
    }
  } else if (kind >= kEventSupplementary) {
    const EventRowList& list = model_.lists().ForKind(kind);
    if (row > 0 && day < list.rows[static_cast<size_t>(row - 1)].day()) return Refused();
    if (row + 1 < list.count() && day > list.rows[static_cast<size_t>(row + 1)].day()) return Refused();
  } else if (!CheckMainDate(row, kind, day)) {
    return Refused();
  }
  editor_.event.set_day(static_cast<int16_t>(day));
  EditOutcome out;
  out.refill_editor = true;
  // Kinds up to kEventRemoval are main events, so the editing of the last main row refeeds from
  // the edited copy.
  if (kind <= kEventRemoval && IsLastMainRow(row)) out.status = FeedWithEditedRow();
  return out;
}

EditOutcome EventEditing::EndEditorField(const EditorFieldSpec& spec, std::string_view text, bool checked) {
  EditOutcome out;
  out.refill_editor = true;
  if (editor_.kind == kEventMasterData) {
    SowRecord& sow = editor_.sow;
    // Gilt checks apply only with gilt files, on a record the handheld made, and when a gilt check
    // is set.
    const bool check_gilts = model_.set().flags().HasGiltFiles != 0 && editor_.own_record && gilt_check_;
    switch (spec.type) {
      case EditorType::kDate: {
        const ParsedDay p = ParseDayNumber(text, false, model_.settings().HerdDayBase);
        // The birth day may not fall after the entry day.
        if (!p.valid || p.day > sow.entry_day()) return Refused();
        sow.set_birth_day(static_cast<int16_t>(p.day));
        return out;
      }
      case EditorType::kTransponder: {
        const int reader = model_.settings().reader.tag_format;
        const SowTable& table = model_.set().sow_table();
        // Text tags must be non-empty and not belong to another sow; the message is formatted into
        // 160 chars, and longer text is cut off.
        if (ReaderUsesTextTags(reader)) {
          const std::string tag(text);
          if (tag.empty()) return Refused();
          const int other = FindSowByTag(table, true, 0, tag);
          if (other >= 0 && other != model_.sow_index()) {
            char message[160];
            std::snprintf(message, sizeof message, std::string(TableText(kEditMessageTable, kTagTakenRow)).c_str(),
                          tag.c_str(), std::string(table.at(other).number()).c_str());
            prompts_.MessageBox(message, kTagCaption, PromptButtons::kOk);
            return Refused();
          }
          if (check_gilts) {
            Result<bool> ok = gilt_check_(sow, spec.type, sow.text_transponder(), tag, 0, 0);
            if (!ok.ok()) return Refused(ok.status());
            if (!*ok) return Refused();
          }
          sow.set_text_transponder(tag);
          return out;
        }
        // Numeric tags are only checked for another owner and by the gilt check when they differ
        // from the stored sow's tag.
        const std::optional<int32_t> number = GiltTransponderFromText(text);
        if (!number) return Refused();
        if (*number != model_.sow().transponder()) {
          const int other = FindSowByTag(table, false, *number, {});
          if (other >= 0 && other != model_.sow_index()) {
            char message[160];
            std::snprintf(message, sizeof message, std::string(TableText(kEditMessageTable, kTagTakenRow)).c_str(),
                          FormatAnimalId(*number).c_str(), std::string(table.at(other).number()).c_str());
            prompts_.MessageBox(message, kTagCaption, PromptButtons::kOk);
            return Refused();
          }
          if (check_gilts) {
            Result<bool> ok = gilt_check_(sow, spec.type, {}, {}, sow.transponder(), *number);
            if (!ok.ok()) return Refused(ok.status());
            if (!*ok) return Refused();
          }
        }
        sow.set_transponder(*number);
        return out;
      }
      case EditorType::kIdText: {
        const std::string old_id = sow.dyr_id();
        // A cleared id goes through the check too: it releases the gilt the
        // old id had reserved.
        if (check_gilts && text != old_id) {
          Result<bool> ok = gilt_check_(sow, spec.type, old_id, text, 0, 0);
          if (!ok.ok()) return Refused(ok.status());
          if (!*ok) return Refused();
          return out;
        }
        sow.set_dyr_id(text);
        return out;
      }
      case EditorType::kText:
        SetSowFieldText(sow, spec.field, text);
        return out;
      default: {
        const std::optional<int32_t> value = TakeBackNumber(spec.type, text);
        if (!value) return Refused();
        SetSowFieldNumber(sow, spec.field, *value);
        return out;
      }
    }
  }
  EventRecord& e = editor_.event;
  if (spec.field == F::kJournal) {
    const std::optional<int32_t> number = TakeBackNumber(spec.type, text);
    if (!number) return Refused();
    // An unchanged journal number skips the course check.
    if (*number != e.journal_number()) {
      Result<bool> ok = CheckJournal(kEventMedicine, editor_.row, e.day(), *number, e.journal_number());
      if (!ok.ok()) return Refused(ok.status());
      if (!*ok) return Refused();
    }
    e.set_journal_number(*number);
    return out;
  }
  if (!TakeEventField(spec, e, text, checked)) return Refused();
  // Changes to the last main row refeed with the edited copy or keep the weaned count on the sow,
  // as in CycleEdit.
  if (IsLastMainRow(editor_.row) && editor_.kind <= kEventRemoval) {
    if (spec.field == F::kBornAlive || spec.field == F::kFostered || spec.field == F::kPartial) {
      out.status = FeedWithEditedRow();
    } else if (spec.field == F::kWeaned) {
      out.status = RememberSowPiglets(e.weaned());
    }
  }
  return out;
}

EditOutcome EventEditing::EndEditorPen(std::string_view text) {
  if (editor_.kind == kEventMasterData) {
    editor_.sow.set_entry_pen(text);
  } else {
    editor_.event.set_pen(text);
  }
  EditOutcome out;
  out.refill_editor = true;
  // An editable pen moves the sow at once, with kSowPenChanged, without waiting for OK. The copy
  // takes the pen only after that write succeeds.
  if (editor_.pen_editable) {
    SowRecord moved = model_.sow();
    moved.set_current_pen(text);
    if (Status s = model_.WriteSow(moved, kSowPenChanged); !s.ok()) return Refused(std::move(s));
    editor_.sow.set_current_pen(text);
  }
  return out;
}

Activation EventEditing::ActivateEditorRow(int row) const {
  Activation act;
  act.row = row;
  // Removal rows 2 and 3 pick removal codes 1 and 2, row 2 of a supplementary row picks its code,
  // and row 2 of a medicine row picks its journal. Every other row activates nothing.
  const bool code_row = (editor_.kind == kEventRemoval && (row == 2 || row == 3)) ||
                        (editor_.kind == kEventSupplementary && row == 2);
  if (code_row) {
    act.what = Activation::kCodeList;
    act.code = editor_.kind == kEventRemoval ? editor_.event.removal_code(row - 1) : editor_.event.code();
  } else if (editor_.kind == kEventMedicine && row == 2) {
    act.what = Activation::kJournalList;
    act.journal = editor_.event.journal_number();
  }
  return act;
}

EditOutcome EventEditing::StoreEditorChoice(int row, std::string_view code, int32_t journal) {
  // Uses the same row mapping as ActivateEditorRow, so only rows that open a picker can take a
  // choice.
  const Activation act = ActivateEditorRow(row);
  if (act.what == Activation::kCodeList) {
    if (editor_.kind == kEventRemoval) {
      editor_.event.set_removal_code(row - 1, code);
    } else {
      editor_.event.set_code(code);
    }
  } else if (act.what == Activation::kJournalList) {
    Result<bool> ok = CheckJournal(kEventMedicine, editor_.row, editor_.event.day(), journal,
                                   editor_.event.journal_number());
    if (!ok.ok()) return Refused(ok.status());
    if (!*ok) return Refused();
    editor_.event.set_journal_number(journal);
  } else {
    return Refused();
  }
  editor_.changed = true;
  EditOutcome out;
  out.refill_editor = true;
  return out;
}

Status EventEditing::DiscardEditor() {
  // Clears the editor first. Master data of the handheld's own sow then hands the stored sow and
  // the dropped copy to gilt_restore_.
  const EditorState dropped = std::exchange(editor_, EditorState{});
  // Only the master data of a sow made on the handheld take gilts over.
  const bool took_gilts = dropped.kind == kEventMasterData && dropped.own_record &&
                          model_.set().flags().HasGiltFiles != 0 && model_.has_sow();
  if (!took_gilts || !gilt_restore_) return Status::Ok();
  return gilt_restore_(model_.sow(), dropped.sow);
}

Status EventEditing::CloseEditorWithOk() {
  if (!editor_open()) return Status::Ok();
  // An unchanged editor just closes. If writing fails, the error is returned before the reset, so
  // the editor stays open.
  if (editor_.changed) {
    if (editor_.kind == kEventMasterData) {
      if (Status s = model_.WriteSow(editor_.sow, kSowMasterDataChanged); !s.ok()) return s;
    } else {
      EditOutcome out = StoreRow(editor_.kind, editor_.row, editor_.event);
      if (out.answer != kEditAccepted) return out.status;
    }
  }
  editor_ = EditorState{};
  return Status::Ok();
}

// --- Command 32800 ---------------------------------------------------------------------------

Status EventEditing::RegisterAtOnce(int open_mode) {
  if (!model_.has_sow()) return Status::Ok();
  const int64_t desktop = model_.set().header(DataFileId::kHaen).base_count;
  // Mode 1 opens the editor on the last main row, or on the master data when there are no main
  // events.
  if (open_mode == 1) {
    const EventRowList& main = model_.lists().main;
    if (main.empty()) {
      const SowCardModel::MasterDataEdit edit = model_.PrepareMasterDataEdit();
      OpenEditor(kEventMasterData, -1, true, edit.pen_editable);
      return Status::Ok();
    }
    const int row = main.count() - 1;
    const int64_t position = main.positions.back();
    OpenEditor(main.rows.back().EditedKind(), row, position >= desktop,
               position == model_.last_position() && main.rows.back().pen() == model_.sow().current_pen());
    return Status::Ok();
  }
  // Supplementary and medicine rows are appended with day 0. Main events are appended today, with
  // the window check for all but a removal; an illegal event ends here without an editor. Any
  // other mode does nothing.
  if (open_mode == kEventSupplementary || open_mode == kEventMedicine) {
    if (Status s = AppendEvent(open_mode, 0, 0); !s.ok()) return s;
  } else if (open_mode >= kEventMating && open_mode <= kEventRemoval) {
    Result<bool> made = AppendMainEventToday(open_mode, open_mode != kEventRemoval);
    if (!made.ok()) return made.status();
    if (!*made) return Status::Ok();
  } else {
    return Status::Ok();
  }
  // Opens the editor on the appended row as the handheld's own with the pen editable, then reports
  // the append's feeding status.
  OpenEditor(open_mode, model_.lists().ForKind(open_mode).count() - 1, true, true);
  return appended_feeding_;
}

}  // namespace veltrano::trugo
