/*
 * Marks a treatment course done in the kBehand file, or reopens it. Advance stamps the done event
 * and, when the step table gives a nonzero interval for the current step, appends a follow-up
 * course that many days later and links it. Undo clears both links and removes that follow-up.
 * Each writes the record before updating the caller's copy and raising TreatmentChanged.
 */
#include "handheld/registers/sow_course_steps.h"

#include "handheld/datastore/code_lists.h"

namespace veltrano::trugo {

// Set after each successful Advance or Undo; nothing here clears it.
bool TreatmentChanged = false;

Status CourseFileSteps::Advance(int64_t course_position, TreatmentCourseRecord& course, int64_t event_position) {
  TreatmentCourseRecord done = course;
  done.set_done_event(static_cast<int32_t>(event_position));
  LookupJournalText(set_.journal_list(), course.journal_number(), 1);  // for its step table
  const int step = course.step();
  // Example: step 1 with table entry 7 and due day 100 appends a step-2 course due on day 107.
  const bool next = step >= 1 && step < kCourseStepCount && CourseStepTable[static_cast<size_t>(step)] != 0;
  if (next) {
    TreatmentCourseRecord follow_up;
    follow_up.set_animal(course.animal());
    follow_up.set_due_day(static_cast<int16_t>(course.due_day() + CourseStepTable[static_cast<size_t>(step)]));
    follow_up.set_journal_number(course.journal_number());
    follow_up.set_step(static_cast<int16_t>(step + 1));
    follow_up.set_start_event(course.start_event());
    Result<int64_t> at = set_.AppendRecord(DataFileId::kBehand, follow_up.bytes());
    if (!at.ok()) return at.status();
    done.set_follow_up(static_cast<int16_t>(*at));
  }
  if (Status s = set_.WriteRecord(DataFileId::kBehand, course_position, done.bytes()); !s.ok()) return s;
  course = done;
  TreatmentChanged = true;
  return Status::Ok();
}

Status CourseFileSteps::Undo(int64_t course_position, TreatmentCourseRecord& course) {
  TreatmentCourseRecord open = course;
  open.set_done_event(0);
  open.set_follow_up(0);
  if (Status s = set_.WriteRecord(DataFileId::kBehand, course_position, open.bytes()); !s.ok()) return s;
  if (course.follow_up() != 0) {
    const DataFileHeader& h = set_.header(DataFileId::kBehand);
    // Position of the file's last record, e.g. base 10 plus added 2 gives 11.
    const int64_t last = int64_t{h.base_count} + h.added_count - 1;
    // Only a follow-up added last can be dropped; any other is zeroed in place, so later records
    // keep their positions.
    if (course.follow_up() == last && h.added_count > 0) {
      if (Status s = set_.DropLastRecord(DataFileId::kBehand); !s.ok()) return s;
    } else {
      const TreatmentCourseRecord zeros;
      if (Status s = set_.WriteRecord(DataFileId::kBehand, course.follow_up(), zeros.bytes()); !s.ok()) return s;
    }
  }
  course = open;
  TreatmentChanged = true;
  return Status::Ok();
}

}  // namespace veltrano::trugo
