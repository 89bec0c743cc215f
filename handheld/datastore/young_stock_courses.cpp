/*
 * Course records of UBehand.dat are read, written and removed by position through the shared
 * DataFileSet, with each position checked against the file's base plus appended count. Registering
 * a treatment scans a group's records from the newest, checks the day against the latest treatment
 * and the due day, then either advances the open step or starts a new course whose first step is
 * never stored. Advancing appends the next step from CourseStepTable and marks the current one
 * done; undoing reopens it and removes the appended follow-up. Advance and undo both raise
 * TreatmentChanged.
 */
#include "handheld/datastore/young_stock_courses.h"

#include <algorithm>

#include "handheld/datastore/code_lists.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {

bool TreatmentChanged = false;

namespace {

constexpr std::string_view kBeforeLastTreatment = "Behandling f\xF8r sidste behandling";
constexpr std::string_view kOffTheCourse = "Behandling udenfor forl\xF8" "bet, fors\xE6t?";
constexpr size_t kJournalNameLength = 19;

}  // namespace

// A cleared record, as Remove leaves one that cannot be dropped, is all zeros.
bool YoungStockCourseRecord::empty() const {
  return std::all_of(bytes_.begin(), bytes_.end(), [](uint8_t b) { return b == 0; });
}

int64_t YoungStockCourses::count() const {
  if (!present()) return 0;
  const DataFileHeader& h = set_.header(DataFileId::kUBehand);
  // A negative appended count counts as none, and the total never drops below zero; a file that is
  // not open has no records.
  return std::max<int64_t>(0, int64_t{h.base_count} + std::max(h.added_count, 0));
}

Result<YoungStockCourseRecord> YoungStockCourses::Read(int64_t position) const {
  if (position < 0 || position >= count()) {
    return Status::InvalidArgument("UBehand.dat holds no record " + std::to_string(position));
  }
  YoungStockCourseRecord::Bytes bytes{};
  Result<size_t> read = set_.ReadRecord(DataFileId::kUBehand, position, bytes);
  if (!read.ok()) return read.status();
  // A short read means the file holds fewer bytes than its header counts claim.
  if (*read != bytes.size()) return Status::Corruption("UBehand.dat is shorter than its counts");
  return YoungStockCourseRecord(bytes);
}

Status YoungStockCourses::Write(int64_t position, const YoungStockCourseRecord& record) {
  if (position < 0 || position >= count()) {
    return Status::InvalidArgument("UBehand.dat holds no record " + std::to_string(position));
  }
  // Only existing positions can be written; new records come from AppendRecord in
  // AdvanceYoungStockTreatment.
  return set_.WriteRecord(DataFileId::kUBehand, position, record.bytes());
}

bool YoungStockCourses::IsLastAppended(int64_t position) const {
  // Records below base_count were already in the file when it was opened, so they never count as
  // appended here.
  return present() && position >= set_.header(DataFileId::kUBehand).base_count && position + 1 == count();
}

Status YoungStockCourses::Remove(int64_t position) {
  if (IsLastAppended(position)) return set_.DropLastRecord(DataFileId::kUBehand);
  // Blanking instead of dropping keeps every later record at its position, which is what follow-up
  // fields store.
  return Write(position, YoungStockCourseRecord());
}

Result<int64_t> YoungStockCourses::FindFirst(int32_t journal, std::string_view text) const {
  // Stops at the first unreadable record and returns its error instead of searching further.
  for (int64_t p = 0; p < count(); ++p) {
    Result<YoungStockCourseRecord> r = Read(p);
    if (!r.ok()) return r.status();
    if (r->journal() == journal && r->text() == text) return p;
  }
  return int64_t{-1};
}

namespace {

// The day of registration `position` of "Ungdyr.dat"; 0 when it cannot be read.
int16_t RegistrationDay(DataFileSet& set, int32_t position) {
  // Only the first two bytes of the registration are read: its day, little-endian.
  uint8_t day[2] = {};
  Result<size_t> read = set.ReadRecord(DataFileId::kUngdyr, position, day);
  return read.ok() && *read == sizeof day ? LoadLe16(day) : int16_t{0};
}

int16_t LastTreatmentDay(DataFileSet& set, const YoungStockCourseRecord& r) {
  // The day of the registration that completed the step comes first, then that of the one that
  // started it, and only when both are negative the record's own last_day.
  if (r.done_by() >= 0) return RegistrationDay(set, r.done_by());
  if (r.started_by() >= 0) return RegistrationDay(set, r.started_by());
  return r.last_day();
}

}  // namespace

bool RegisterYoungStockTreatment(YoungStockCourses& courses, DataStorePrompts& prompts, std::string_view text,
                                 int16_t day, int32_t journal, int32_t registration) {
  // Scanning down from the highest position finds the newest record of this group and journal
  // entry; unreadable records are skipped and only that newest match is judged.
  for (int64_t p = courses.count() - 1; p >= 0; --p) {
    Result<YoungStockCourseRecord> r = courses.Read(p);
    if (!r.ok()) continue;
    if (r->journal() != journal || r->text() != text) continue;
    // Example: a step started by a registration dated 9000 refuses a treatment on day 8999.
    if (day < LastTreatmentDay(courses.set(), *r)) {
      prompts.MessageBox(kBeforeLastTreatment, kProgramCaption, PromptButtons::kOk);
      return false;
    }
    if (!r->done()) {
      // A day other than the due day needs OK from the user; any other answer refuses.
      if (day != r->due_day() &&
          prompts.MessageBox(kOffTheCourse, kProgramCaption, PromptButtons::kOkCancel) != kIdOk) {
        return false;
      }
      (void)AdvanceYoungStockTreatment(courses, p, *r, registration);
      return true;
    }
    break;  // the course is finished: a new one begins
  }
  // No matching record, or only a finished one: the first step gets the treatment day as its due
  // day and is passed with position -1, so only its follow-up reaches the file.
  YoungStockCourseRecord first;
  first.set_text(text);
  first.set_due_day(day);
  first.set_journal(journal);
  first.set_step(1);
  first.set_started_by(registration);
  first.set_done_by(-1);
  (void)AdvanceYoungStockTreatment(courses, -1, first, registration);
  return true;
}

Status AdvanceYoungStockTreatment(YoungStockCourses& courses, int64_t position, YoungStockCourseRecord& record,
                                  int32_t registration) {
  // Raised before anything is written, so it is set even when the append fails.
  TreatmentChanged = true;
  DataFileSet& set = courses.set();
  (void)LookupJournalText(set.journal_list(), record.journal(), kJournalNameLength);
  const int s = record.step();
  // A zero table entry ends the course; step s indexes the table, so it must be at least 1 and
  // below kCourseStepCount.
  if (courses.present() && s >= 1 && s < kCourseStepCount && CourseStepTable[static_cast<size_t>(s)] != 0) {
    const int64_t next = courses.count();
    // The follow-up position is kept in a 16-bit field, so no follow-up is appended once the file
    // holds more than INT16_MAX records.
    if (next <= INT16_MAX) {
      YoungStockCourseRecord follow;
      follow.set_text(record.text());
      follow.set_journal(record.journal());
      follow.set_step(static_cast<int16_t>(s + 1));
      // The next due day adds the gap between the entry's step offsets: with offsets 0;3;7, step 2
      // due on day 9003 gives step 3 due on 9003 + 7 - 3 = 9007.
      follow.set_due_day(static_cast<int16_t>(record.due_day() + CourseStepTable[static_cast<size_t>(s)] -
                                              CourseStepTable[static_cast<size_t>(s - 1)]));
      follow.set_started_by(registration);
      follow.set_done_by(-1);
      Result<int64_t> appended = set.AppendRecord(DataFileId::kUBehand, follow.bytes());
      // On a failed append the current record is left unchanged in the file.
      if (!appended.ok()) return appended.status();
      record.set_follow_up(static_cast<int16_t>(*appended));
    }
  }
  // A first treatment is not stored; its record's follow-up is set only in memory.
  if (position < 0) return Status::Ok();
  record.set_done_by(registration);
  return courses.Write(position, record);
}

Status UndoYoungStockTreatment(YoungStockCourses& courses, int64_t position, YoungStockCourseRecord& record) {
  // Read before it is cleared; 0 means there is no follow-up, so nothing is removed for it.
  const int64_t follow = record.follow_up();
  TreatmentChanged = true;
  record.set_follow_up(0);
  record.set_done_by(-1);
  // The reopened step is written first; if that write fails, the follow-up stays.
  if (Status s = courses.Write(position, record); !s.ok()) return s;
  if (follow >= 1) return courses.Remove(follow);
  return Status::Ok();
}

}  // namespace veltrano::trugo
