/*
 * Builds the page layouts of the sow card's supplementary, medicine and work lists, and handles
 * deleting an entry. Each builder starts a layout with a header row from text table 6, adds one
 * row per event through PageCells, may add an empty new-entry row, and lets Finish fix the row
 * count and focus. The work page also lists the work made due by the rules of the sow's current
 * status. DeleteTargetOf picks the entry from the editor or the focused cell, and CanDelete allows
 * only the last handheld entry of its list. DeleteEntry removes that entry from the file and the
 * list, then re-applies feeding or takes back a treatment course step.
 */
#include "handheld/sowcard/list_pages.h"

#include <cstdio>

#include "handheld/datastore/code_lists.h"
#include "handheld/datastore/day_number.h"
#include "handheld/registers/courses/treatment_courses.h"
#include "handheld/registers/worklist/work_rule_engine.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {
namespace {

// Limits the code text looked up for the supplementary page.
constexpr int kCodeNameLength = 19;
// The work page's starting row count also covers its due rows. Finish replaces it with the rows
// actually filled.
constexpr int kWorkPageExtraRows = 54;

std::string Label6(int row) { return std::string(TableText(6, row)); }

// Zero shows as an empty cell, not "0".
std::string NumberOrBlank(int32_t value) { return value == 0 ? std::string() : std::to_string(value); }

// The value is stored in tenths: 25 shows as "2.5", and 0 as blank.
std::string Tenths(int32_t value) {
  if (value == 0) return {};
  char text[24];
  std::snprintf(text, sizeof text, "%.1f", value / 10.0);
  return text;
}

// Formatted against the herd's day base from the settings.
std::string ShownDay(const SowCardModel& model, int day) {
  return std::string(FormatDayNumber(day, model.settings().HerdDayBase).view());
}

// New entries need a shown sow whose status is neither none nor removed.
bool TakesNewEntries(const SowCardModel& model) {
  return model.has_sow() && model.status() != kStatusNone && model.status() != kStatusRemoved;
}

// Column 0 gets an empty header, and columns 1 onward take text-table-6 rows in order. A -1 row
// gives an empty header; the single fixed row is that header.
PageLayout StartPage(int entries, std::vector<int> widths, std::initializer_list<int> head_rows) {
  PageLayout page;
  page.rows = entries + 3;
  page.columns = static_cast<int>(widths.size());
  page.fixed_rows = 1;
  page.widths = std::move(widths);
  page.Head(0, 0, "");
  int column = 1;
  for (int row : head_rows) page.Head(0, column++, row < 0 ? std::string() : Label6(row));
  return page;
}

// The new-entry row: an editable empty date, the rest grey.
void NewEntryRow(PageCells& cells, int columns) {
  // Item -1 marks a row without an entry, which DeleteTargetOf refuses.
  cells.set_item(-1);
  cells.set_row_height(kPageRowHeight);
  cells.Date("", true);
  // Starts at column 2 because the date took column 1.
  for (int c = 2; c < columns; ++c) cells.Label();
}

void Finish(PageLayout& page, PageCells& cells, int target_row, bool scroll) {
  // When the cursor stands at column 1, its row is still empty and is not counted. One entry plus
  // the new-entry row leaves the cursor at row 3, column 1, so rows = 3.
  page.rows = cells.column() == 1 ? cells.row() : cells.row() + 1;
  // Focus goes to the target only when it lies inside the page. Without a new-entry row the target
  // equals the row count, so nothing is focused.
  if (scroll && target_row > 0 && target_row < page.rows && page.rows > 1) {
    page.focus_row = target_row;
    page.focus_column = 1;
  }
}

bool Desktop(const SowCardModel& model, const EventRowList& list, int row) {
  // A row counts as a desktop entry when its file position lies below the event file header's
  // base_count.
  return list.positions[static_cast<size_t>(row)] < model.set().header(DataFileId::kHaen).base_count;
}

}  // namespace

std::vector<std::string> RuleNames(const WorkListRuleSet& rules, int list) {
  std::vector<std::string> names;
  // An out-of-range list yields no names. Names keep rule order, so rule n (from 1) is names[n-1].
  if (list < 0 || list >= kWorkRuleLists) return names;
  for (int i = 0; i < rules.count(list); ++i) names.push_back(rules.rule(list, i).WorkName());
  return names;
}

PageLayout BuildSupplementaryPage(const SowCardModel& model, bool scroll) {
  const EventRowList& list = model.lists().supplementary;
  PageLayout page = StartPage(list.count(), {0, 48, 48, 48, 84}, {12, 30, 31, -1});
  PageCells cells(page, 1, 1);
  for (int i = 0; i < list.count(); ++i) {
    const EventRecord& e = list.rows[static_cast<size_t>(i)];
    cells.set_item(i);
    cells.set_row_height(kPageRowHeight);
    // Only entries made on the handheld keep an editable date.
    cells.Date(ShownDay(model, e.day()), !Desktop(model, list, i));
    cells.Text(e.code(), 6, true, false);
    cells.Number(NumberOrBlank(e.count()), 4, true);
    // A code missing from the code list shows an empty name.
    cells.Label(LookupCodeText(model.set().code_list(), e.code(), kCodeNameLength).value_or(""));
  }
  const int target = cells.row();
  if (TakesNewEntries(model)) NewEntryRow(cells, page.columns);
  Finish(page, cells, target, scroll);
  return page;
}

PageLayout BuildMedicinePage(const SowCardModel& model, bool scroll) {
  const EventRowList& list = model.lists().medicine;
  const bool courses = model.set().flags().HasSowCourses != 0;
  // "Bilag" is 44 wide, so that "Voucher" shows whole; the page scrolls
  // sideways in any case.
  PageLayout page = StartPage(list.count(), {0, 48, 34, 54, 39, 44, 60, 52, 61}, {12, 32, 33, 34, 107, 35, 112, 108});
  PageCells cells(page, 1, 1);
  for (int i = 0; i < list.count(); ++i) {
    const EventRecord& e = list.rows[static_cast<size_t>(i)];
    const bool desktop = Desktop(model, list, i);
    // Treatments count as part of a course only when the herd keeps sow courses and the entry has
    // a journal number.
    const bool in_course = courses && e.journal_number() > 0;
    cells.set_item(i);
    cells.set_row_height(kPageRowHeight);
    // A handheld treatment in a course shows day and number as tinted labels. A desktop one gets a
    // read-only date and, in a course, a fixed number.
    if (!desktop && in_course) {
      // Its course records point at this treatment: day and number stay.
      cells.Label(ShownDay(model, e.day()), kPageTint);
      cells.Label(std::to_string(e.journal_number()), kPageTint);
    } else {
      cells.Date(ShownDay(model, e.day()), !desktop);
      cells.Number(NumberOrBlank(e.journal_number()), 4, !in_course);
    }
    cells.Number(Tenths(e.amount()), 4, true);
    cells.Number(NumberOrBlank(e.pigs()), 2, true);
    cells.Number(NumberOrBlank(e.voucher()), 4, true);
    cells.Text(e.medicine_person(), 9, true, true);
    cells.Text(e.remark(), 7, true, true);
    // The withdrawal end is the treatment day plus the withdrawal days, read-only: 3 days ago plus
    // 5 days is 2 days ahead.
    if (e.withdrawal_days() > 0) {
      cells.Date(ShownDay(model, e.day() + e.withdrawal_days()), false);
    } else {
      cells.Label();
    }
  }
  // Taken before the new-entry row is added, so scrolling focuses that row.
  const int target = cells.row();
  if (TakesNewEntries(model)) NewEntryRow(cells, page.columns);
  Finish(page, cells, target, scroll);
  return page;
}

PageLayout BuildWorkPage(const SowCardModel& model, const WorkListRuleSet& rules, bool scroll) {
  const EventRowList& list = model.lists().work;
  PageLayout page = StartPage(list.count() + kWorkPageExtraRows, {0, 48, 110, 60, 10}, {12, 36, 35, -1});
  PageCells cells(page, 1, 1);
  for (int i = 0; i < list.count(); ++i) {
    const EventRecord& e = list.rows[static_cast<size_t>(i)];
    // Names come from the list the item was made under, which may differ from the current status.
    // A rule out of range shows empty.
    const std::vector<std::string> names = RuleNames(rules, e.rule_list());
    cells.set_item(i);
    cells.set_row_height(kPageRowHeight);
    cells.Date(ShownDay(model, e.day()), !Desktop(model, list, i));
    const int rule = e.rule();
    cells.Rule(rule >= 1 && rule <= static_cast<int>(names.size()) ? names[static_cast<size_t>(rule - 1)] : "",
               e.extra() != 1);
    cells.Text(e.work_person(), 9, true, true);
    cells.Label();
  }
  int target = cells.row();
  const int status = model.status();
  // The current status's rule names are what a new item can choose from.
  page.rule_names = RuleNames(rules, status);
  if (TakesNewEntries(model)) {
    // Due rows appear only for statuses from entered to weaned whose list has rules; otherwise
    // just the plain new-entry row is added.
    if (status >= kStatusEntered && status <= kStatusWeaned && rules.count(status) > 0) {
      const int today = TodayDayNumber();
      // Due by the status the card derived: the stored one can be older
      // (a new sow has none until her cycle grid was shown).
      SowRecord shown = model.sow();
      shown.set_status(status);
      shown.set_status_day(model.status_day());
      const std::vector<WorkDueEntry> due = SowCardDueEntries(rules, shown, list.rows, today);
      bool found_target = false;
      for (const WorkDueEntry& entry : due) {
        // The first due entry on or after today becomes the scroll target.
        if (!found_target && entry.day >= today) {
          target = cells.row();
          found_target = true;
        }
        if (entry.IsTodayMarker()) {
          // Today's marker becomes the new-entry row, in its place among the due rows.
          NewEntryRow(cells, page.columns);
          continue;
        }
        cells.set_item(-1);
        cells.set_row_height(kPageRowHeight);
        const std::string day = ShownDay(model, entry.day).substr(0, 4);
        // Only the first 4 characters of the date show, in red when the day is already past.
        cells.Date(day, true, entry.day < today ? kCycleRed : kCycleWhite);
        cells.Label(rules.rule(status, entry.rule_index).WorkName());
        cells.Label();
        cells.Label();
      }
    } else {
      NewEntryRow(cells, page.columns);
    }
  }
  Finish(page, cells, target, scroll);
  return page;
}

std::optional<DeleteTarget> DeleteTargetOf(const SowCardModel& model, const EditorState& editor, bool editor_editing,
                                           int page, int item, bool grid_editing) {
  // An open editor decides first: nothing while a cell is being edited or for master data,
  // otherwise the editor's own kind and row.
  if (editor.kind != 0) {
    if (editor_editing || editor.kind == kEventMasterData) return std::nullopt;
    return DeleteTarget{editor.kind, editor.row};
  }
  if (grid_editing || item < 0) return std::nullopt;
  if (page >= 0 && page <= 3) {
    const EventRowList& main = model.lists().main;
    // Rows past the main list's entries, such as the new-entry row, have nothing to delete.
    if (item >= main.count()) return std::nullopt;
    return DeleteTarget{main.rows[static_cast<size_t>(item)].EditedKind(), item};
  }
  if (page == 4) return DeleteTarget{kEventSupplementary, item};
  if (page == 5) return DeleteTarget{kEventMedicine, item};
  if (page == 6) return DeleteTarget{kEventWorkItem, item};
  return std::nullopt;
}

bool CanDelete(const SowCardModel& model, const DeleteTarget& target) {
  // Only kinds from mating to work item can be deleted.
  if (!model.has_sow() || target.kind < kEventMating || target.kind > kEventWorkItem) return false;
  const EventRowList& list = model.lists().ForKind(target.kind);
  // Only the last row of its list, so earlier entries never lose the events after them.
  if (target.row < 0 || target.row != list.count() - 1) return false;
  return !Desktop(model, list, target.row);
}

Status DeleteEntry(SowCardModel& model, const DeleteTarget& target, const EventEditing::FeedingApplier& feeding) {
  // A refused target changes nothing and is not an error.
  if (!CanDelete(model, target)) return Status::Ok();
  EventRowList& list = model.lists().ForKind(target.kind);
  // Copied before `erase`, since the medicine branch still needs its journal number and position
  // afterwards.
  EventRecord record = list.rows[static_cast<size_t>(target.row)];
  const int64_t position = list.positions[static_cast<size_t>(target.row)];
  // The file is changed first. On failure the list and the model stay as they were.
  if (Status s = model.DeleteEventRecord(position, record); !s.ok()) return s;
  list.erase(target.row);
  model.RecomputeLastPosition();
  // For main-list kinds, the feeding is recomputed from the entries that remain and handed to the
  // callback. Deleting a farrowing after a mating sends the mating's kind and day.
  if (target.kind <= kEventRemoval && feeding) {
    const FeedingState f = FeedingStateOf(model.sow(), list, list.count());
    return feeding(false, f.kind, f.day, f.piglets);
  }
  if (target.kind == kEventMedicine && model.set().flags().HasSowCourses != 0 && record.journal_number() > 0) {
    // Removes or reopens the course step that this treatment's file position started.
    return TakeBackSowTreatment(model.set(), model.sow().file_number(), record.journal_number(),
                                static_cast<int32_t>(position));
  }
  return Status::Ok();
}

}  // namespace veltrano::trugo
