// Treatment courses: the steps of a medicine journal entry's course that are
// still due or were carried out, kept as 20-byte records in "Behand.dat"
// (sows) or "PBehand.dat" (gilts) beside the animals' event file. A
// registered treatment completes its due step and appends the next one; an
// undone treatment reopens the step and takes its follow-up away again.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/data_store_prompts.h"
#include "handheld/registers/treatment_course_record.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// Set by every Advance and Undo; the lists that show courses clear it before
// they open a card and rebuild when the card set it. UI thread only.
extern bool TreatmentChanged;

// A record blanked by an undo or a delete: all zero.
bool IsBlankCourse(const TreatmentCourseRecord& record);

class TreatmentCourses {
 public:
  // REQUIRES: `set` and `prompts` outlive this object; `courses` is
  // kBehand or kPBehand and `events` the matching event file.
  TreatmentCourses(DataFileSet& set, DataFileId courses, DataFileId events, DataStorePrompts& prompts)
      : set_(set), courses_(courses), events_(events), prompts_(prompts) {}

  bool is_open() const { return set_.is_open(courses_); }
  int64_t count() const;  // desktop's records + the handheld's

  Result<TreatmentCourseRecord> Read(int64_t position) const;
  Status Write(int64_t position, const TreatmentCourseRecord& record);
  using Visitor = std::function<bool(int64_t position, const TreatmentCourseRecord& record)>;
  // Every record in file order until the visitor returns false.
  Status ForEach(const Visitor& visit) const;

  // Checks a new treatment of `journal` for `animal` on `day` against the
  // animal's course and records it (the event sits or will sit at
  // `event_position`). False when refused: the day lies before the course's
  // last treatment, or it is off the due day and the user cancelled.
  Result<bool> Register(int16_t animal, int16_t day, int32_t journal, int64_t event_position);
  // Marks the record at `position` (negative: a record not stored) carried
  // out by `event_position` and appends its next step when the journal entry
  // lists one.
  Status Advance(int64_t position, TreatmentCourseRecord& record, int64_t event_position);
  // Reopens the step at `position` and takes its follow-up away: the last
  // record of the file is dropped, any other blanked.
  Status Undo(int64_t position, TreatmentCourseRecord& record);
  // Removes the record at `position`: dropped when it is the last one the
  // handheld appended, else blanked.
  Status Remove(int64_t position);

 private:
  Result<int16_t> EventDay(int64_t position) const;

  DataFileSet& set_;
  DataFileId courses_;
  DataFileId events_;
  DataStorePrompts& prompts_;
};

}  // namespace veltrano::trugo
