/*
 * Keeps the course records of one course file in step with the treatments registered against an
 * event file. Register finds the newest record of an animal's course and checks the new
 * treatment's day against it. It then hands that record, or a new step-1 record, to Advance.
 * Advance appends the next step's record and marks the current one done. Undo reverses one Advance
 * through Remove, which drops or blanks the follow-up record. Every call reaches the files through
 * the shared DataFileSet, and Advance and Undo raise the global TreatmentChanged flag.
 */
#include "handheld/registers/treatment_courses.h"

#include <algorithm>
#include <vector>

#include "handheld/datastore/code_lists.h"
#include "handheld/datastore/event_record.h"

namespace veltrano::trugo {

// Set by Advance and Undo before they touch a file, so it stays raised even when their write then
// fails; nothing in this file clears it.
bool TreatmentChanged = false;

namespace {

// Shown with an OK button when a treatment's day lies before the course's last treatment; Register
// then refuses it.
constexpr std::string_view kBeforeLastTreatment = "Behandling f\xF8r sidste behandling";
// Asked with OK/Cancel when a treatment falls off the open step's due day; any answer but OK
// refuses it.
constexpr std::string_view kOffTheCourse = "Behandling udenfor forl\xF8" "bet, fors\xE6t?";
constexpr int kJournalScratch = 19;

}  // namespace

// Compares against value-initialized Bytes, so only a record whose every byte is zero counts as
// blank.
bool IsBlankCourse(const TreatmentCourseRecord& record) { return record.bytes() == TreatmentCourseRecord::Bytes{}; }

int64_t TreatmentCourses::count() const {
  if (!is_open()) return 0;
  const DataFileHeader& h = set_.header(courses_);
  // Negative header counts are treated as zero, and the sum is taken in int64_t so two large int
  // counts cannot overflow.
  return int64_t{std::max(h.base_count, 0)} + std::max(h.added_count, 0);
}

Result<TreatmentCourseRecord> TreatmentCourses::Read(int64_t position) const {
  // The same bounds as ForEach, so a position is valid only inside the desktop's records plus the
  // handheld's appended ones.
  if (position < 0 || position >= count()) return Status::InvalidArgument("no course record " + std::to_string(position));
  std::array<uint8_t, kTreatmentCourseRecordSize> bytes{};
  Result<size_t> read = set_.ReadRecord(courses_, position, bytes);
  if (!read.ok()) return read.status();
  // A short read means the header promises more records than the file holds.
  if (*read != bytes.size()) return Status::Corruption("the course file is shorter than its counts");
  return TreatmentCourseRecord::FromBytes(bytes);
}

Status TreatmentCourses::Write(int64_t position, const TreatmentCourseRecord& record) {
  if (position < 0 || position >= count()) return Status::InvalidArgument("no course record " + std::to_string(position));
  return set_.WriteRecord(courses_, position, record.bytes());
}

Status TreatmentCourses::ForEach(const Visitor& visit) const {
  const int64_t n = count();
  for (int64_t p = 0; p < n; ++p) {
    Result<TreatmentCourseRecord> r = Read(p);
    if (!r.ok()) return r.status();
    // A false from the visitor ends the walk with Ok; a failed read ends it with that error, after
    // the earlier records were already visited.
    if (!visit(p, *r)) break;
  }
  return Status::Ok();
}

Result<int16_t> TreatmentCourses::EventDay(int64_t position) const {
  // The position comes from a course record: only a record of the event file counts.
  const DataFileHeader& h = set_.header(events_);
  if (!set_.is_open(events_) || position < 0 || position >= int64_t{h.base_count} + h.added_count) {
    return Status::Corruption("no event at position " + std::to_string(position));
  }
  std::array<uint8_t, kEventRecordSize> bytes{};
  Result<size_t> read = set_.ReadRecord(events_, position, bytes);
  if (!read.ok()) return read.status();
  if (*read != bytes.size()) return Status::Corruption("no event at position " + std::to_string(position));
  // The day is a little-endian int16 at event_layout::kDay of the event record.
  return LoadLe16(&bytes[event_layout::kDay]);
}

Result<bool> TreatmentCourses::Register(int16_t animal, int16_t day, int32_t journal, int64_t event_position) {
  // With no course file open the treatment is accepted and nothing is recorded.
  if (!is_open()) return true;
  int64_t found = -1;
  TreatmentCourseRecord record;
  // Walks backwards, so the newest record of this animal and journal wins; the loop stops at the
  // first match.
  for (int64_t p = count() - 1; p >= 0 && found < 0; --p) {
    Result<TreatmentCourseRecord> r = Read(p);
    if (!r.ok()) return r.status();
    if (r->animal() == animal && r->journal_number() == journal) {
      found = p;
      record = *r;
    }
  }
  if (found >= 0) {
    // The course's last treatment: the one that carried out this step, else
    // the one that made it. A position the event file does not hold (a
    // damaged record) is not trusted as a day.
    const Result<int16_t> last = EventDay(record.done() ? record.done_event() : record.start_event());
    // A failed EventDay skips this check instead of refusing the treatment.
    if (last.ok() && day < *last) {
      prompts_.MessageBox(kBeforeLastTreatment, kProgramCaption, PromptButtons::kOk);
      return false;
    }
    // A done step falls through to a new course starting at step 1.
    if (!record.done()) {
      if (day != record.due_day() &&
          prompts_.MessageBox(kOffTheCourse, kProgramCaption, PromptButtons::kOkCancel) != kIdOk) {
        return false;
      }
      // The open step is completed at its stored position, and its follow-up is appended.
      if (Status s = Advance(found, record, event_position); !s.ok()) return s;
      return true;
    }
  }
  TreatmentCourseRecord first;
  first.set_animal(animal);
  first.set_due_day(day);
  first.set_journal_number(journal);
  first.set_step(1);
  first.set_start_event(static_cast<int32_t>(event_position));
  // Position -1 makes Advance append step 2 when the journal lists one, but it never writes this
  // step-1 record itself.
  if (Status s = Advance(-1, first, event_position); !s.ok()) return s;
  return true;
}

Status TreatmentCourses::Advance(int64_t position, TreatmentCourseRecord& record, int64_t event_position) {
  TreatmentChanged = true;
  (void)LookupJournalText(set_.journal_list(), record.journal_number(), kJournalScratch);
  const int s = record.step();
  // Example: with due day 100, step 2, table[1] = 3 and table[2] = 7, step 3 falls due on day 104,
  // the gap between the two table entries.
  if (s >= 1 && s < kCourseStepCount && CourseStepTable[static_cast<size_t>(s)] != 0) {
    TreatmentCourseRecord next;
    next.set_animal(record.animal());
    next.set_journal_number(record.journal_number());
    next.set_start_event(static_cast<int32_t>(event_position));
    next.set_step(static_cast<int16_t>(s + 1));
    next.set_due_day(static_cast<int16_t>(record.due_day() + CourseStepTable[static_cast<size_t>(s)] -
                                          CourseStepTable[static_cast<size_t>(s - 1)]));
    // The append comes before the write, so follow_up can hold the appended position; a failed
    // append leaves the stored record untouched.
    Result<int64_t> appended = set_.AppendRecord(courses_, next.bytes());
    if (!appended.ok()) return appended.status();
    record.set_follow_up(static_cast<int16_t>(*appended));
  }
  if (position < 0) return Status::Ok();
  record.set_done_event(static_cast<int32_t>(event_position));
  return Write(position, record);
}

Status TreatmentCourses::Undo(int64_t position, TreatmentCourseRecord& record) {
  // Read before it is cleared, because Remove needs it; 0 means no follow-up, so position 0 is
  // never removed here.
  const int64_t follow_up = record.follow_up();
  TreatmentChanged = true;
  record.set_follow_up(0);
  record.set_done_event(0);
  if (Status s = Write(position, record); !s.ok()) return s;
  if (follow_up >= 1) return Remove(follow_up);
  return Status::Ok();
}

Status TreatmentCourses::Remove(int64_t position) {
  const DataFileHeader& h = set_.header(courses_);
  // Only the file's final record is dropped, and only if the handheld appended it; a desktop
  // record or a middle record is zeroed in place, so later positions keep their meaning.
  if (position >= h.base_count && position + 1 == count() && h.added_count > 0) return set_.DropLastRecord(courses_);
  return Write(position, TreatmentCourseRecord{});
}

}  // namespace veltrano::trugo
