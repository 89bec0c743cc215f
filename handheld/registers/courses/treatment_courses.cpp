/*
 * Keeps treatment courses for three families of records through one set of templates. Each
 * family's CourseFiles names its course file and the file its records point at. Overloads on the
 * record type (Matches, LastTreatmentDay, CopyKey, SetKey) supply what differs between 16-bit
 * animal keys and text keys. Register scans a course file newest first for the key's record of a
 * journal, refuses treatments dated before the last one, and hands the due step to Advance, which
 * appends the next step and marks the record carried out. Undo and TakeBack reverse this, and each
 * change is written straight to the file.
 */
#include "handheld/registers/courses/treatment_courses.h"

#include <algorithm>
#include <vector>

#include "handheld/datastore/code_lists.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {

// Set to 1 by every Advance and Undo; nothing in this file clears it.
uint8_t TreatmentChanged = 0;

namespace {

// The course file of a family and the file whose records the courses point
// at (events, or young-stock registrations), with the offset of their day.
struct CourseFiles {
  DataFileId courses;
  DataFileId source;
  // Byte offset of the little-endian int16 day within a source record: 4 in the event files, 0 in
  // "Ungdyr.dat".
  int source_day_offset;
};

constexpr CourseFiles kSowCourses{DataFileId::kBehand, DataFileId::kHaen, 4};
constexpr CourseFiles kGiltCourses{DataFileId::kPBehand, DataFileId::kPHaen, 4};
constexpr CourseFiles kYoungStockCourses{DataFileId::kUBehand, DataFileId::kUngdyr, 0};

// Negative header counts count as zero, and the sum is taken in 64 bits.
int64_t RecordCount(const DataFileSet& set, DataFileId file) {
  const DataFileHeader& h = set.header(file);
  return int64_t{std::max(h.base_count, 0)} + std::max(h.added_count, 0);
}

// A read shorter than the record size is reported as corruption rather than returned as a partly
// filled record.
template <typename Record>
Result<Record> ReadAt(DataFileSet& set, DataFileId file, int64_t position) {
  typename Record::Bytes bytes{};
  Result<size_t> n = set.ReadRecord(file, position, bytes);
  if (!n.ok()) return n.status();
  if (*n != bytes.size()) {
    return Status::Corruption("course record " + std::to_string(position) + " is not held whole");
  }
  return Record(bytes);
}

// Reads a whole source record but needs only its first offset+2 bytes, e.g. 6 bytes for an event
// whose day sits at offset 4.
Result<int16_t> SourceDay(DataFileSet& set, const CourseFiles& files, int64_t position) {
  std::vector<uint8_t> record(static_cast<size_t>(set.RecordSize(files.source)));
  Result<size_t> n = set.ReadRecord(files.source, position, record);
  if (!n.ok()) return n.status();
  if (*n < static_cast<size_t>(files.source_day_offset + 2)) {
    return Status::Corruption("treatment " + std::to_string(position) + " of a course is missing");
  }
  return LoadLe16(record.data() + files.source_day_offset);
}

// --- What differs between the animal-keyed and the text-keyed records ----

bool Matches(const TreatmentCourseRecord& r, int16_t animal, int32_t journal) {
  return !r.is_blank() && r.animal() == animal && r.journal_number() == journal;
}
bool Matches(const YoungStockCourseRecord& r, std::string_view key, int32_t journal) {
  return !r.is_blank() && r.key() == key && r.journal_number() == journal;
}

// An animal record's last treatment is the event that carried it out, or, while open, the one that
// created it; done_event 0 means open here.
Result<int16_t> LastTreatmentDay(DataFileSet& set, const CourseFiles& files, const TreatmentCourseRecord& r) {
  return SourceDay(set, files, r.done_event() > 0 ? r.done_event() : r.start_event());
}
// Young-stock positions count only when not negative; with neither set, the record's own last_day
// is used without reading "Ungdyr.dat".
Result<int16_t> LastTreatmentDay(DataFileSet& set, const CourseFiles& files, const YoungStockCourseRecord& r) {
  if (r.done_event() >= 0) return SourceDay(set, files, r.done_event());
  if (r.start_event() >= 0) return SourceDay(set, files, r.start_event());
  return r.last_day();
}

void CopyKey(const TreatmentCourseRecord& from, TreatmentCourseRecord& to) { to.set_animal(from.animal()); }
void CopyKey(const YoungStockCourseRecord& from, YoungStockCourseRecord& to) { to.set_key(from.key()); }
void SetKey(TreatmentCourseRecord& r, int16_t animal) { r.set_animal(animal); }
void SetKey(YoungStockCourseRecord& r, std::string_view key) { r.set_key(key); }

// --- The rules, the same for every family ---------------------------------

template <typename Record>
Record StepRecord(const Record& keyed, int32_t journal, int16_t step, int16_t due_day, int32_t created_by) {
  // Every new step starts open (Reopen writes 0 or -1 by family) and carries the creating event,
  // the same key and the given journal.
  Record r;
  CopyKey(keyed, r);
  r.set_journal_number(journal);
  r.set_step(step);
  r.set_due_day(due_day);
  r.set_start_event(created_by);
  r.Reopen();
  return r;
}

template <typename Record>
Status WriteCourse(DataFileSet& set, DataFileId file, int64_t position, const Record& record) {
  return set.WriteRecord(file, position, record.bytes());
}

template <typename Record>
Status Advance(DataFileSet& set, const CourseFiles& files, int position, Record& record, int32_t event) {
  // Flagged before any check, so even an advance that fails later marks the work lists stale.
  TreatmentChanged = 1;
  LookupJournalText(set.journal_list(), record.journal_number(), 19);
  // A step number from the file is only trusted within the step table.
  const int step = record.step();
  // The table holds day offsets from the first treatment, e.g. 0, 3, 7 for journal 500 in the
  // tests: step 1 on day 100 gives step 2 due 100+3-0=103, step 2 gives step 3 due 103+7-3=107,
  // and step 3 finds a 0 entry, so it gets no follow-up.
  if (step >= 1 && step < kCourseStepCount && CourseStepTable[static_cast<size_t>(step)] != 0) {
    const int64_t next = RecordCount(set, files.courses);
    // The follow-up position is kept in a 16-bit field, so the course file must not have grown
    // past INT16_MAX records.
    if (next > INT16_MAX) return Status::InvalidArgument("the course file holds no room for another step");
    const int due = record.due_day() + CourseStepTable[static_cast<size_t>(step)] -
                    CourseStepTable[static_cast<size_t>(step - 1)];
    const Record follow = StepRecord(record, record.journal_number(), static_cast<int16_t>(step + 1),
                                     static_cast<int16_t>(due), event);
    // The follow-up is appended before this record is marked done, so a failed append leaves the
    // step open.
    Result<int64_t> appended = set.AppendRecord(files.courses, follow.bytes());
    if (!appended.ok()) return appended.status();
    record.set_follow_up(static_cast<int16_t>(*appended));
  }
  // A new course's first step is never stored: only its follow-up reaches the file, which is why a
  // first treatment leaves a step-2 record at position 0.
  if (position < 0) return Status::Ok();
  record.set_done_event(event);
  return WriteCourse(set, files.courses, position, record);
}

// Removes record `position`: the file's last handheld record is dropped,
// any other is blanked.
template <typename Record>
Status RemoveCourseRecord(DataFileSet& set, DataFileId file, int64_t position) {
  const int64_t count = RecordCount(set, file);
  if (position < 0 || position >= count) return Status::Ok();
  // Records below base_count came from the desktop and are only blanked; only the last
  // handheld-added record is dropped, so no other record's position shifts.
  if (position >= set.header(file).base_count && position + 1 == count) return set.DropLastRecord(file);
  // A default record reads as blank, so Matches skips it from then on.
  return WriteCourse(set, file, position, Record());
}

template <typename Record>
Status Undo(DataFileSet& set, const CourseFiles& files, int position, Record& record) {
  // Kept before it is cleared below, so the follow-up can still be removed after the write.
  const int16_t follow_up = record.follow_up();
  TreatmentChanged = 1;
  record.set_follow_up(0);
  record.Reopen();
  if (Status s = WriteCourse(set, files.courses, position, record); !s.ok()) return s;
  if (follow_up < 1) return Status::Ok();  // 0: the step had no follow-up
  return RemoveCourseRecord<Record>(set, files.courses, follow_up);
}

template <typename Record, typename Key>
Result<int> Register(DataFileSet& set, DataStorePrompts& prompts, const CourseFiles& files, Key key, int16_t day,
                     int32_t journal, int32_t event) {
  // Newest first: only the last matching record decides, because each match either returns or
  // breaks.
  for (int64_t position = RecordCount(set, files.courses) - 1; position >= 0; --position) {
    Result<Record> found = ReadAt<Record>(set, files.courses, position);
    if (!found.ok()) return found.status();
    if (!Matches(*found, key, journal)) continue;
    Result<int16_t> last = LastTreatmentDay(set, files, *found);
    if (!last.ok()) return last.status();
    // Checked even for a finished course, so a treatment dated before that journal's last one is
    // refused either way.
    if (day < *last) {
      prompts.MessageBox(kTreatmentBeforeLast, kProgramCaption, PromptButtons::kOk);
      return kTreatmentRefused;
    }
    if (found->done()) break;  // that course is finished: a new one starts
    // Any answer but OK refuses the treatment; on the due day itself no question is asked.
    if (day != found->due_day() &&
        prompts.MessageBox(kTreatmentOffCourse, kProgramCaption, PromptButtons::kOkCancel) != kIdOk) {
      return kTreatmentRefused;
    }
    if (Status s = Advance(set, files, static_cast<int>(position), *found, event); !s.ok()) return s;
    return kTreatmentAccepted;
  }
  Record first;
  SetKey(first, key);
  // The key goes onto a fresh record first because StepRecord copies the key from its first
  // argument.
  first = StepRecord(first, journal, 1, day, event);
  if (Status s = Advance(set, files, -1, first, event); !s.ok()) return s;
  return kTreatmentAccepted;
}

}  // namespace

Result<int> RegisterSowTreatment(DataFileSet& set, DataStorePrompts& prompts, int16_t animal, int16_t day,
                                 int32_t journal, int32_t event) {
  return Register<TreatmentCourseRecord>(set, prompts, kSowCourses, animal, day, journal, event);
}
Status AdvanceSowTreatment(DataFileSet& set, int position, TreatmentCourseRecord& record, int32_t event) {
  return Advance(set, kSowCourses, position, record, event);
}
Status UndoSowTreatment(DataFileSet& set, int position, TreatmentCourseRecord& record) {
  return Undo(set, kSowCourses, position, record);
}

Result<int> RegisterGiltTreatment(DataFileSet& set, DataStorePrompts& prompts, int16_t animal, int16_t day,
                                  int32_t journal, int32_t event) {
  return Register<TreatmentCourseRecord>(set, prompts, kGiltCourses, animal, day, journal, event);
}
Status AdvanceGiltTreatment(DataFileSet& set, int position, TreatmentCourseRecord& record, int32_t event) {
  return Advance(set, kGiltCourses, position, record, event);
}
Status UndoGiltTreatment(DataFileSet& set, int position, TreatmentCourseRecord& record) {
  return Undo(set, kGiltCourses, position, record);
}

// Young stock use the registration's day at offset 0 of "Ungdyr.dat" and text keys; the course
// rules are those of the sows.
Result<int> RegisterYoungStockTreatment(DataFileSet& set, DataStorePrompts& prompts, std::string_view key,
                                        int16_t day, int32_t journal, int32_t registration) {
  return Register<YoungStockCourseRecord>(set, prompts, kYoungStockCourses, key, day, journal, registration);
}
Status AdvanceYoungStockTreatment(DataFileSet& set, int position, YoungStockCourseRecord& record,
                                  int32_t registration) {
  return Advance(set, kYoungStockCourses, position, record, registration);
}
Status UndoYoungStockTreatment(DataFileSet& set, int position, YoungStockCourseRecord& record) {
  return Undo(set, kYoungStockCourses, position, record);
}

namespace {

// Scans oldest first and acts only on the first record the event created or carried out. E.g. with
// record 2 carried out by event 1 and its follow-up 3 created by event 1, record 2 is reached
// first, so undoing it also drops record 3.
Status TakeBack(DataFileSet& set, const CourseFiles& files, int16_t animal, int32_t journal, int32_t event) {
  const int64_t count = RecordCount(set, files.courses);
  for (int64_t position = 0; position < count; ++position) {
    Result<TreatmentCourseRecord> r = ReadAt<TreatmentCourseRecord>(set, files.courses, position);
    if (!r.ok()) return r.status();
    if (!Matches(*r, animal, journal)) continue;
    if (r->start_event() == event) {
      return RemoveCourseRecord<TreatmentCourseRecord>(set, files.courses, position);
    }
    // done() is checked because an open record's done_event of 0 would otherwise match event 0.
    if (r->done() && r->done_event() == event) {
      return Undo(set, files, static_cast<int>(position), *r);
    }
  }
  return Status::Ok();
}

}  // namespace

Status TakeBackSowTreatment(DataFileSet& set, int16_t animal, int32_t journal, int32_t event) {
  return TakeBack(set, kSowCourses, animal, journal, event);
}
Status TakeBackGiltTreatment(DataFileSet& set, int16_t animal, int32_t journal, int32_t event) {
  return TakeBack(set, kGiltCourses, animal, journal, event);
}

// Takes any file id, so one reader serves both "Behand.dat" and "PBehand.dat".
Result<TreatmentCourseRecord> ReadCourseRecord(DataFileSet& set, DataFileId file, int64_t position) {
  return ReadAt<TreatmentCourseRecord>(set, file, position);
}
Result<YoungStockCourseRecord> ReadYoungStockCourseRecord(DataFileSet& set, int64_t position) {
  return ReadAt<YoungStockCourseRecord>(set, DataFileId::kUBehand, position);
}

}  // namespace veltrano::trugo
