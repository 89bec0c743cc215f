/*
 * Holds the state of the sow work list (the chosen list, its rows of cells, the column widths and
 * the done/total counters) and turns the user's ticks and typed values into writes to the event
 * and treatment-course files. BuildList resets everything and hands over to one builder, which
 * picks sows from the sow table, the station records, the Behand course file or a rule. Each row
 * then goes through AddRow and FillRow, which fill the cells and feed the counters. Rule lists
 * also read the Haen event file once, so earlier work items tick their rows. TickRow,
 * AddWorkEvent, EditPerson and EditMedicine later append, rewrite or delete events through events_
 * and refill the row, with row.event_position linking a row to its work item or course record.
 */
#include "handheld/registers/worklist/sow_work_list.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cinttypes>
#include <cstdio>

#include "handheld/datastore/code_lists.h"
#include "handheld/datastore/day_number.h"
#include "handheld/datastore/text_helpers.h"
#include "handheld/feeding/stations/station_record.h"
#include "handheld/feeding/stations/visit_cell.h"
#include "handheld/registers/courses/treatment_course_record.h"
#include "handheld/registers/worklist/work_list_pen_cell.h"
#include "handheld/registers/worklist/work_list_text.h"
#include "handheld/registers/worklist/work_rule_engine.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {
namespace {

// Records read per block when a file is walked once.
constexpr int64_t kBlockRecords = 4096;
// Character width at which the medicine's name is fetched from the journal list for the medicine
// column.
constexpr int kJournalTextLength = 19;

using namespace work_list_text;

// Grey cells are read-only and White cells editable; both start without a check box and unticked,
// and callers set those fields afterwards.
WorkListCell Grey(std::string text = {}) { return {std::move(text), kCellGrey, true, false, false}; }
WorkListCell White(std::string text = {}) { return {std::move(text), kCellWhite, false, false, false}; }

// Reads records [first, end) of `id` in blocks and hands each to `visit`.
template <typename Visit>
Status ForEachRecord(DataFileSet& set, DataFileId id, int64_t first, int64_t end, Visit visit) {
  const int64_t size = set.RecordSize(id);
  std::vector<uint8_t> block;
  // Reads at most kBlockRecords records per pass, so 10000 records from 0 come in passes of 4096,
  // 4096 and 1808; the buffer is resized each pass to fit the last, shorter block.
  for (int64_t at = first; at < end;) {
    const int64_t n = std::min(kBlockRecords, end - at);
    block.resize(static_cast<size_t>(n * size));
    Result<size_t> read = set.ReadRecord(id, at, block);
    if (!read.ok()) return read.status();
    // Only whole records count: a short read of 10 records plus half of another visits those 10
    // and never passes on the partial one.
    const int64_t whole = static_cast<int64_t>(*read) / size;
    for (int64_t k = 0; k < whole; ++k) {
      visit(at + k, std::span<const uint8_t>(block.data() + k * size, static_cast<size_t>(size)));
    }
    // The whole records of the short block have already been visited when this error returns, so
    // callers see the records up to the break as well as the failure.
    if (whole < n) return Status::Corruption(std::string(SpecOf(id).name) + " is shorter than its counts");
    at += n;
  }
  return Status::Ok();
}

}  // namespace

// events_ is bound to the Haen event file, and the work items and medicine events this list writes
// go through it.
SowWorkList::SowWorkList(DataFileSet& set, WorkListRuleSet& rules, int today)
    : set_(set), rules_(rules), files_(set), events_(set, DataFileId::kHaen), today_(today) {
  // Until BuildList runs, the current entry holds only its title from the text table, and its kind
  // stays default.
  current_.text = std::string(TableText(1, 15));
  ResetWidths();
}

// Built from the set's flags, the rules and today on each call, with nothing cached between calls.
std::vector<WorkListEntry> SowWorkList::Menu() {
  return BuildListMenu(set_.flags(), rules_, today_, set_.settings().HerdDayBase);
}

// Only rule lists have a rule. rule_list_ and rule_index_ are the ones BuildList stored, and Find
// may still return null when the rule is gone.
const WorkListRule* SowWorkList::rule() const {
  return current_.kind == WorkListKind::kRule ? rules_.Find(rule_list_, rule_index_) : nullptr;
}

const std::string& SowWorkList::person() const { return set_.remembered_texts().LastPerson; }

// BuildList leaves rule_list_ at 0 for every list but a rule list, so only a rule list of farrowed
// sows can count piglets.
bool SowWorkList::CountsPiglets() const {
  return rule_list_ == kStatusFarrowed && set_.settings().PigletLossRangeInUse();
}

// The text-table format takes the done count first, then the total, e.g. 3 and 12 for three ticked
// rows of twelve.
std::string SowWorkList::StatusLine() const {
  return Format(std::string(TableText(3, 31)).c_str(), int{done_}, int{total_});
}

std::string SowWorkList::PigletStatusLine() const {
  return CountsPiglets() ? Format(std::string(TableText(3, 31)).c_str(), int{done_piglets_}, int{total_piglets_})
                         : std::string();
}

// Default layout: only sow number, pen, parity, date, done and person get a width. BuildList sets
// the piglets column, and the medicine list replaces the whole array.
void SowWorkList::ResetWidths() {
  widths_ = {0, 0, 0, 46, 48, 19, 46, 0, 32, 0, 0, 0, 60, 0};
}

// When true, the date column shows the first visit cell read for the sow instead of her status
// day. This needs a feeding list, bit 0 of the main station kind and an open visit file.
bool SowWorkList::ShowsVisits() const {
  const bool feeding_list = current_.kind == WorkListKind::kRestFeed || current_.kind == WorkListKind::kFeedingPlan ||
                            current_.kind == WorkListKind::kFeedingAdjustment;
  return feeding_list && (set_.flags().MainStationKind & 1) != 0 && set_.is_open(DataFileId::kBesog);
}

// rows and piglets may be negative, which is how an untick or a removal takes counts back; both
// counters are kept in 16 bits.
void SowWorkList::AddToDone(int rows, int piglets) {
  done_ = static_cast<int16_t>(done_ + rows);
  done_piglets_ = static_cast<int16_t>(done_piglets_ + piglets);
}

void SowWorkList::ClearRows() { rows_.clear(); }

// Leaves the counters alone; callers such as RemoveRows set total and done again afterwards.
void SowWorkList::RemoveRow(int row) { rows_.erase(rows_.begin() + row); }

// Searches from the end, so when a sow is on several rows the last of them is returned.
int SowWorkList::RowOfSow(int sow_index) const {
  for (int r = static_cast<int>(rows_.size()) - 1; r >= 0; --r) {
    if (rows_[static_cast<size_t>(r)].sow_index == sow_index) return r;
  }
  return -1;
}

// An insertion at `index` moves every table entry from there up by one, so rows at or past it
// follow their sow while rows before it stay.
void SowWorkList::SowInserted(int index) {
  for (WorkListRow& row : rows_) {
    if (row.sow_index >= index) ++row.sow_index;
  }
}

// Everything is reset before the builder runs because builders only append rows, while FillRow
// adds to the piglet total and, on the medicine list, to done. rule_index_ takes the entry's code,
// which a rule list replaces with its own rule index.
Status SowWorkList::BuildList(const WorkListEntry& list) {
  current_ = list;
  ResetWidths();
  rows_.clear();
  // Zeroed here because AddRow and FillRow add to the piglet and done counters while rows are
  // built.
  done_ = total_ = done_piglets_ = total_piglets_ = 0;
  rule_list_ = 0;
  rule_index_ = list.code;
  Status status;
  switch (list.kind) {
    case WorkListKind::kCull: status = BuildMarkList(kSowMustBeCulled); break;
    case WorkListKind::kHeatNotServed: status = BuildMarkList(kSowHeatNotServed); break;
    case WorkListKind::kPregnancyNegative: status = BuildMarkList(kSowPregnancyNegative); break;
    case WorkListKind::kRestFeed: status = BuildRestFeedList(); break;
    case WorkListKind::kMedicine: status = BuildMedicineList(); break;
    case WorkListKind::kRule:
      rule_list_ = list.rule_list;
      rule_index_ = list.rule_index;
      status = BuildRuleList();
      break;
    default: break;  // the rows come from typing, scanning and list files
  }
  // Set after the builder because BuildMedicineList replaces the whole width array.
  widths_[kColPiglets] = CountsPiglets() ? 19 : 0;
  // total_ is the number of rows built, including any added before a builder returned an error.
  total_ = static_cast<int16_t>(rows_.size());
  return status;
}

// Lists each sow whose marks share any bit with `mark`, in sow-table order. Rows start unticked
// with action 0, so their done cell is white.
Status SowWorkList::BuildMarkList(uint8_t mark) {
  const SowTable& table = set_.sow_table();
  for (int i = 0; i < table.size(); ++i) {
    if ((table.at(i).marks() & mark) != 0) AddRow(i, -1, 0, "");
  }
  return Status::Ok();
}

Status SowWorkList::BuildRestFeedList() {
  // Without the transponder file the list is simply empty and no error is raised.
  if (!set_.is_open(DataFileId::kTrans)) return Status::Ok();
  const auto& limits = set_.settings().RestFeedLimits;
  const SowTable& table = set_.sow_table();
  for (int i = 0; i < table.size(); ++i) {
    // Station records are read by file number minus one, so file numbers count from 1.
    Result<StationRecord> trans = ReadStationRecord(files_, StationSystem::kTrans, table.at(i).file_number() - 1);
    // A failed station read stops the walk; rows already added stay, and BuildList still counts
    // them.
    if (!trans.ok()) return trans.status();
    // A sow is listed when she is in the station and both her rest and her rest at day change
    // reach their limits. With limits 2.0 and 1.0, a rest of 2.0 with 0.9 at day change is not
    // listed.
    if (trans->GetAt(trans_layout::kInStation, FieldType::kInt8) != 0 &&
        trans->GetFloatAt(trans_layout::kRest) >= limits[0] &&
        trans->GetFloatAt(trans_layout::kRestAtDayChange) >= limits[1]) {
      AddRow(i, -1, 0, "");
    }
  }
  return Status::Ok();
}

Status SowWorkList::BuildMedicineList() {
  // The medicine layout is set before the file check, so even an empty medicine list shows its own
  // columns.
  widths_ = {32, 90, 11, 46, 48, 0, 0, 0, 32, 48, 37, 42, 60, 52};
  if (!set_.is_open(DataFileId::kBehand)) return Status::Ok();
  const SowTable& table = set_.sow_table();
  // Maps a 1-based file number to its table index. Numbers below 1 or above the table size stay
  // -1, so such sows are never matched.
  std::vector<int> sow_of_file(static_cast<size_t>(table.size()) + 1, -1);
  for (int i = 0; i < table.size(); ++i) {
    const int n = table.at(i).file_number();
    if (n >= 1 && n <= table.size()) sow_of_file[static_cast<size_t>(n)] = i;
  }
  // The due day is today moved by the week shift of -1, 0 or +1: with today 700 and shift +1, only
  // courses due on day 701 are listed.
  const int due = today_ + week_shift_;
  const DataFileHeader& header = set_.header(DataFileId::kBehand);
  // Negative header counts are treated as zero, and the walk covers base plus added records.
  const int64_t count = std::max<int64_t>(header.base_count, 0) + std::max<int64_t>(header.added_count, 0);
  std::vector<std::pair<int, int64_t>> found;
  Status read = ForEachRecord(set_, DataFileId::kBehand, 0, count, [&](int64_t at, std::span<const uint8_t> bytes) {
    const TreatmentCourseRecord course = TreatmentCourseRecord::FromBytes(bytes);
    const int animal = course.animal();
    if (course.due_day() == due && animal >= 1 && animal < static_cast<int>(sow_of_file.size()) &&
        sow_of_file[static_cast<size_t>(animal)] >= 0) {
      found.emplace_back(sow_of_file[static_cast<size_t>(animal)], at);
    }
  });
  // Rows are added only after the file walk ends, in file order, each keeping its course record's
  // position and action -1. A read error is returned after the rows found before it are added.
  for (const auto& [sow, at] : found) AddRow(sow, at, -1, "");
  return read;
}

Status SowWorkList::BuildRuleList() {
  const WorkListRule* found = rules_.Find(rule_list_, rule_index_);
  if (found == nullptr) return Status::Ok();
  const WorkListRule rule = *found;
  // The reference offset is computed once from today and the week shift; it is used both to choose
  // sows and to match work items.
  const int offset = ReferenceOffset(rule, today_, week_shift_);
  const SowTable& table = set_.sow_table();
  for (int i = 0; i < table.size(); ++i) {
    if (RuleListsSow(rule, rule_list_, table.at(i), today_, offset)) AddRow(i, -1, rule.WorkAction(), "");
  }
  // Work items are looked for only when the rule tracks repeats and at least one row was listed.
  if (rule.RepeatMode() == kRepeatNotTracked || rows_.empty()) return Status::Ok();
  return MarkDoneRows(rule, offset);
}

Status SowWorkList::MarkDoneRows(const WorkListRule& rule, int reference_offset) {
  const SowTable& table = set_.sow_table();
  // Indexed by file number and grown on demand. A sow on several rows maps to the last of them,
  // and unused slots hold -1.
  std::vector<int> row_of_file;
  for (size_t r = 0; r < rows_.size(); ++r) {
    const int n = table.at(rows_[r].sow_index).file_number();
    if (n < 1) continue;
    if (static_cast<size_t>(n) >= row_of_file.size()) row_of_file.resize(static_cast<size_t>(n) + 1, -1);
    row_of_file[static_cast<size_t>(n)] = static_cast<int>(r);
  }
  // Events for file numbers below 1 or past the map, or for sows not listed, give -1 and are
  // skipped.
  auto row_of = [&](const EventRecord& e) -> int {
    const int n = e.animal();
    return n >= 1 && static_cast<size_t>(n) < row_of_file.size() ? row_of_file[static_cast<size_t>(n)] : -1;
  };
  // An event ticks a row only when it is a work item of this rule list and index and the rule
  // accepts it for the sow's status day, today and the offset.
  auto marks = [&](const EventRecord& e, int r) {
    return IsWorkItemOf(e, rule_list_, rule_index_) &&
           WorkItemMarksDone(rule, e, table.at(rows_[static_cast<size_t>(r)].sow_index).status_day(), today_,
                             reference_offset);
  };
  // Counts the row and its piglets only on its first tick, so a row matched by several events is
  // counted once. The row keeps the position and person of the latest event that ticked it, which
  // TickRow and EditPerson later use.
  auto tick = [&](int r, int64_t position, const EventRecord& e) {
    WorkListRow& row = rows_[static_cast<size_t>(r)];
    if (!row.checked()) AddToDone(1, table.at(row.sow_index).piglets_with_sow());
    row.event_position = position;
    row.cells[kColDone].checked = true;
    row.cells[kColPerson] = White(e.work_person());
  };
  // The desktop's part: the last item that marks a row is its event.
  const int64_t base = events_.base_count();
  Status desktop = ForEachRecord(set_, DataFileId::kHaen, 0, base, [&](int64_t at, std::span<const uint8_t> bytes) {
    const EventRecord e = EventRecord::FromBytes(bytes);
    const int r = row_of(e);
    if (r >= 0 && marks(e, r)) tick(r, at, e);
  });
  // A desktop read error stops here before any handheld record is read; rows ticked so far stay
  // ticked.
  if (!desktop.ok()) return desktop;
  // The handheld's part ticks only rows not ticked yet.
  return ForEachRecord(set_, DataFileId::kHaen, base, events_.record_count(),
                       [&](int64_t at, std::span<const uint8_t> bytes) {
                         const EventRecord e = EventRecord::FromBytes(bytes);
                         const int r = row_of(e);
                         // Because ticked rows are skipped, a desktop event always wins over a
                         // handheld one, and among handheld events the first match is kept.
                         if (r >= 0 && !rows_[static_cast<size_t>(r)].checked() && marks(e, r)) tick(r, at, e);
                       });
}

// FillRow runs with counting on, so the sow's piglets go into the piglet total and a done medicine
// course into done; total_ itself is left to the caller.
int SowWorkList::AddRow(int sow_index, int64_t event_position, int action, std::string_view person) {
  WorkListRow row;
  row.sow_index = sow_index;
  row.event_position = event_position;
  row.action = action;
  FillRow(row, person, true);
  rows_.push_back(std::move(row));
  return static_cast<int>(rows_.size()) - 1;
}

// Refills without counting, so a refill never changes the counters.
void SowWorkList::RefillRow(int r, std::string_view person) { FillRow(rows_[static_cast<size_t>(r)], person, false); }

void SowWorkList::FillRow(WorkListRow& row, std::string_view person, bool count) {
  // All cells are rebuilt from scratch, so nothing typed into a cell survives a refill unless it
  // is passed in as `person`.
  row.cells = {};
  // A row without a sow keeps only an editable sow-number cell and the done cell's colour.
  if (row.sow_index < 0) {
    row.cells[kColSowNumber] = White();
    row.cells[kColDone].background = row.action >= 0 ? kCellWhite : kCellGrey;
    return;
  }
  const SowRecord& sow = set_.sow_table().at(row.sow_index);
  row.cells[kColSowNumber] = Grey(std::string(sow.number()));
  // Sows marked for culling show a red number cell.
  if ((sow.marks() & kSowMustBeCulled) != 0) row.cells[kColSowNumber].background = kCellRed;
  row.cells[kColPen] = Grey(PenCellText(files_, sow));
  row.cells[kColParity] = Grey(Format("%d", int{sow.parity()}));
  std::string date;
  if (ShowsVisits()) {
    // Visit cells are read by file number minus one; after a read error or with no cells, the date
    // stays empty.
    Result<std::vector<VisitCell>> cells = ReadVisitCells(files_, DataFileId::kBesog, sow.file_number() - 1);
    if (cells.ok() && !cells->empty()) date = (*cells)[0].DateText();
  } else {
    date = std::string(FormatDayNumber(sow.status_day(), set_.settings().HerdDayBase).view());
  }
  row.cells[kColDate] = Grey(std::move(date));
  row.cells[kColPiglets] = Grey(Format("%d", int{sow.piglets_with_sow()}));
  // Only first fills count piglets, because refills pass count false.
  if (count) AddToPiglets(sow.piglets_with_sow());
  if (medicine_list()) {
    FillMedicineCells(row, count);
    return;
  }
  WorkListCell& check = row.cells[kColDone];
  // A row is ticked exactly when it has an event position. Only then does the person cell become
  // editable with `person`; otherwise it stays a default grey, read-only cell.
  check.background = row.action >= 0 ? kCellWhite : kCellGrey;
  check.check_box = true;
  check.checked = row.event_position >= 0;
  if (row.event_position >= 0) row.cells[kColPerson] = White(std::string(person));
}

void SowWorkList::FillMedicineCells(WorkListRow& row, bool count) {
  uint8_t bytes[kTreatmentCourseRecordSize] = {};
  Result<size_t> read = set_.ReadRecord(DataFileId::kBehand, row.event_position, bytes);
  const TreatmentCourseRecord course = TreatmentCourseRecord::FromBytes(bytes);
  // A failed or short read leaves `have` false, so the course counts as not done; the journal,
  // medicine and step cells still come from the bytes as read.
  const bool have = read.ok() && *read == sizeof bytes;
  row.cells[kColJournal] = Grey(Format("%" PRId32, course.journal_number()));
  row.cells[kColMedicine] = Grey(LookupJournalText(set_.journal_list(), course.journal_number(), kJournalTextLength)
                                     .value_or(std::string()));
  row.cells[kColStep] = Grey(Format("%d", int{course.step()}));
  const bool done = have && course.done();
  WorkListCell& check = row.cells[kColDone];
  // Here the done cell is a read-only white check box, and amount, pigs, voucher, person and
  // remark become editable white cells, filled below only for a done course.
  check = White();
  check.read_only = true;
  check.check_box = true;
  check.checked = done;
  for (int c : {kColAmount, kColPigs, kColVoucher, kColPerson, kColRemark}) row.cells[static_cast<size_t>(c)] = White();
  if (!done) return;
  if (count) AddToDone(1, 0);
  // When the course's follow-up record is also done, the done cell turns grey.
  if (course.follow_up() != 0) {
    uint8_t next[kTreatmentCourseRecordSize] = {};
    Result<size_t> r = set_.ReadRecord(DataFileId::kBehand, course.follow_up(), next);
    if (r.ok() && *r == sizeof next && TreatmentCourseRecord::FromBytes(next).done()) check.background = kCellGrey;
  }
  uint8_t event_bytes[kEventRecordSize] = {};
  // The values of a done step come from the event it recorded; a failed or short read leaves those
  // cells empty.
  Result<size_t> e = set_.ReadRecord(DataFileId::kHaen, course.done_event(), event_bytes);
  if (!e.ok() || *e != sizeof event_bytes) return;
  const EventRecord event = EventRecord::FromBytes(event_bytes);
  // The amount is stored in tenths: a stored 125 shows as 12.5.
  row.cells[kColAmount].text = Format("%.1f", event.amount() / 10.0);
  row.cells[kColPigs].text = Format("%d", int{event.pigs()});
  row.cells[kColVoucher].text = Format("%d", int{event.voucher()});
  row.cells[kColPerson].text = event.medicine_person();
  row.cells[kColRemark].text = event.TextAt(kMedicineRemarkOffset, kMedicineRemarkSize);
}

Status SowWorkList::CheckPosition(int64_t position) const {
  // Valid positions run from 0 up to, but not including, record_count; the error message carries
  // the position and both base and added counts.
  if (position >= 0 && position < events_.record_count()) return Status::Ok();
  return Status::InvalidArgument(Format("Fejl pos: %" PRId64 ", %" PRId64 ", %" PRId64, position, events_.base_count(),
                                        events_.added_count()));
}

Result<EventRecord> SowWorkList::ReadEvent(int64_t position) {
  // The range is checked first, so out-of-range positions give InvalidArgument, while a short read
  // gives Corruption.
  if (Status s = CheckPosition(position); !s.ok()) return s;
  uint8_t bytes[kEventRecordSize] = {};
  Result<size_t> read = set_.ReadRecord(DataFileId::kHaen, position, bytes);
  if (!read.ok()) return read.status();
  if (*read != sizeof bytes) return Status::Corruption("Haen.dat is shorter than its counts");
  return EventRecord::FromBytes(bytes);
}

Result<EventRecord> SowWorkList::OpeningTreatment(const TreatmentCourseRecord& course, const SowRecord& sow) {
  const std::string whose = Format("Sow %s, J.Id %" PRId32 ": the treatment that opened the course ",
                                   std::string(sow.number()).c_str(), course.journal_number());
  const int64_t position = course.start_event();
  // Checked here so that a missing opening treatment gives a NotFound naming the sow, rather than
  // ReadEvent's bare position error.
  if (position < 0 || position >= events_.record_count()) return Status::NotFound(whose + "is missing");
  Result<EventRecord> opening = ReadEvent(position);
  if (!opening.ok()) return opening.status();
  // The event must belong to the same sow, compared by file number.
  if (opening->animal() != sow.file_number()) return Status::InvalidArgument(whose + "belongs to another animal");
  return opening;
}

Status SowWorkList::EditMedicine(int r, int column, std::string_view text, bool ticked, SowCourseSteps& steps) {
  WorkListRow& row = rows_[static_cast<size_t>(r)];
  if (row.sow_index < 0) return Status::Ok();
  uint8_t bytes[kTreatmentCourseRecordSize] = {};
  // Works on the course record at the row's event position; a course whose step is done holds that
  // step's event at done_event.
  Result<size_t> read = set_.ReadRecord(DataFileId::kBehand, row.event_position, bytes);
  if (!read.ok()) return read.status();
  if (*read != sizeof bytes) return Status::Corruption("Behand.dat is shorter than its counts");
  TreatmentCourseRecord course = TreatmentCourseRecord::FromBytes(bytes);
  const SowRecord& sow = set_.sow_table().at(row.sow_index);
  const bool done = course.done();
  // Unticking a done step deletes its event, takes the course step back through `steps`, lowers
  // done and refills the row; unticking an undone row does nothing.
  if (column == kColDone && !ticked) {
    if (!done) return Status::Ok();
    Result<EventRecord> event = ReadEvent(course.done_event());
    if (!event.ok()) return event.status();
    EventRecord removed = *event;
    if (Status s = events_.Delete(course.done_event(), removed); !s.ok()) return s;
    if (Status s = steps.Undo(row.event_position, course); !s.ok()) return s;
    AddToDone(-1, 0);
    FillRow(row, "", false);
    return Status::Ok();
  }
  EventRecord event;
  // The event to write is one of three: the done step's own event, to be changed; for a tick, a
  // copy of the course's opening treatment; or, for a value typed on an undone row, a new medicine
  // event for the sow dated today.
  if (done) {
    Result<EventRecord> found = ReadEvent(course.done_event());
    if (!found.ok()) return found.status();
    event = *found;
  } else if (column == kColDone) {
    Result<EventRecord> opening = OpeningTreatment(course, sow);
    if (!opening.ok()) return opening.status();
    event = *opening;
    // The copy is a new event of the row's sow (her own opening treatment):
    // none of its flags travel, and the course names the medicine.
    event.set_kind_flags(kEventMedicine);
    event.set_journal_number(course.journal_number());
  } else {
    event.set_animal(sow.file_number());
    event.set_kind_flags(kEventMedicine);
    event.set_day(static_cast<int16_t>(today_));
    event.set_pen(sow.current_pen());
    event.set_journal_number(course.journal_number());
    event.set_medicine_person(person());
  }
  const std::string typed(text);
  switch (column) {
    case kColDone:
      // A tick dates the event today with the current person and pen; typed values below change
      // only their own field.
      event.set_day(static_cast<int16_t>(today_));
      event.set_medicine_person(person());
      event.set_pen(sow.current_pen());
      break;
    case kColAmount: {
      // The amount is stored in tenths, rounded down: "2.35" gives 23 and "-0.05" gives -1. Values
      // outside 16 bits are rejected with the typed text.
      const double tenths = std::floor(ParseDecimal(typed) * 10);
      if (tenths < INT16_MIN || tenths > INT16_MAX) return Status::InvalidArgument(typed);
      event.set_amount(static_cast<int16_t>(tenths));
      break;
    }
    // Pigs and voucher are read with atoi, so text without a leading number gives 0.
    case kColPigs: event.set_pigs(static_cast<int16_t>(std::atoi(typed.c_str()))); break;
    case kColVoucher: event.set_voucher(static_cast<int16_t>(std::atoi(typed.c_str()))); break;
    case kColPerson:
      // The person is cut to kPersonLength characters and remembered for later events.
      event.set_medicine_person(typed.substr(0, kPersonLength));
      set_.remembered_texts().LastPerson = typed.substr(0, kPersonLength);
      break;
    case kColRemark: event.SetTextAt(kMedicineRemarkOffset, kMedicineRemarkSize, typed); break;
    // Other columns change nothing and write nothing.
    default: return Status::Ok();
  }
  // A done step's event is rewritten in place. Otherwise the event is appended, the course step
  // advanced with its new position and done raised, so typing a value on an undone row also
  // carries out the step.
  if (done) {
    if (Status s = events_.Rewrite(course.done_event(), event); !s.ok()) return s;
  } else {
    Result<int64_t> at = events_.Append(event);
    if (!at.ok()) return at.status();
    if (Status s = steps.Advance(row.event_position, course, *at); !s.ok()) return s;
    AddToDone(1, 0);
  }
  FillRow(row, "", false);
  return Status::Ok();
}

Status SowWorkList::TickRow(int r, bool ticked) {
  WorkListRow& row = rows_[static_cast<size_t>(r)];
  if (row.sow_index < 0) return Status::Ok();
  const int piglets = set_.sow_table().at(row.sow_index).piglets_with_sow();
  const WorkListRule* current_rule = rule();
  // Only a rule list whose rule has an action above 0 writes events; elsewhere a tick changes just
  // the cell and the counters.
  const bool writes = current_rule != nullptr && current_rule->WorkAction() > 0;
  // Unticking removes the row's work item, if it has one, and clears the link so that a later tick
  // appends a new one.
  if (writes && !ticked) {
    if (row.event_position >= 0) {
      if (Status s = CheckPosition(row.event_position); !s.ok()) return s;
      uint8_t bytes[kEventRecordSize] = {};
      Result<size_t> read = set_.ReadRecord(DataFileId::kHaen, row.event_position, bytes);
      if (!read.ok()) return read.status();
      EventRecord item = EventRecord::FromBytes(bytes);
      if (Status s = events_.Delete(row.event_position, item); !s.ok()) return s;
    }
    row.event_position = -1;
    row.cells[kColPerson] = Grey();
  }
  row.cells[kColDone].checked = ticked;
  // The counters move by one row and the sow's piglets on every call, whatever the row's previous
  // state.
  AddToDone(ticked ? 1 : -1, ticked ? piglets : -piglets);
  if (writes && ticked) return AddWorkEvent(r);
  return Status::Ok();
}

Status SowWorkList::AddWorkEvent(int r) {
  WorkListRow& row = rows_[static_cast<size_t>(r)];
  const SowRecord& sow = set_.sow_table().at(row.sow_index);
  EventRecord item;
  // The work item records the sow, today, her current pen, the current person, the rule list and
  // the rule index plus one. Its position is stored on the row so an untick or EditPerson can find
  // it again.
  item.set_animal(sow.file_number());
  item.set_kind_flags(kEventWorkItem);
  item.set_extra(1);
  item.set_day(static_cast<int16_t>(today_));
  item.set_pen(sow.current_pen());
  item.set_rule_list(static_cast<int8_t>(rule_list_));
  item.set_rule(static_cast<int16_t>(rule_index_ + 1));
  item.set_work_person(person());
  Result<int64_t> at = events_.Append(item);
  if (!at.ok()) return at.status();
  row.event_position = *at;
  row.cells[kColDone].checked = true;
  row.cells[kColPerson] = White(person());
  return Status::Ok();
}

Status SowWorkList::EditPerson(int r, std::string_view typed) {
  WorkListRow& row = rows_[static_cast<size_t>(r)];
  // A row without an event position fails this check, so only rows with a work item can take a
  // person.
  if (Status s = CheckPosition(row.event_position); !s.ok()) return s;
  uint8_t bytes[kEventRecordSize] = {};
  Result<size_t> read = set_.ReadRecord(DataFileId::kHaen, row.event_position, bytes);
  if (!read.ok()) return read.status();
  EventRecord item = EventRecord::FromBytes(bytes);
  // Cut to kPersonLength characters; the same text goes to the event, the remembered person and
  // the cell.
  const std::string text(typed.substr(0, kPersonLength));
  item.set_work_person(text);
  if (Status s = events_.Rewrite(row.event_position, item); !s.ok()) return s;
  set_.remembered_texts().LastPerson = text;
  row.cells[kColPerson].text = text;
  return Status::Ok();
}

}  // namespace veltrano::trugo
