// Carrying a treatment-course step out and taking it back on "Behand.dat":
// what the medicine list needs of the treatment-course functions.
#pragma once

#include <cstdint>

#include "handheld/datastore/data_file_set.h"
#include "handheld/registers/courses/treatment_course_record.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

class SowCourseSteps {
 public:
  virtual ~SowCourseSteps() = default;
  // Marks the step done by the event at `event_position` and, when the
  // journal entry has a further step, appends its record.
  virtual Status Advance(int64_t course_position, TreatmentCourseRecord& course, int64_t event_position) = 0;
  // Clears the done mark and the follow-up link; the follow-up record goes.
  virtual Status Undo(int64_t course_position, TreatmentCourseRecord& course) = 0;
};

// The steps on the data-file set's "Behand.dat", by the treatment-course
// rules (which set TreatmentChanged).
class CourseFileSteps : public SowCourseSteps {
 public:
  explicit CourseFileSteps(DataFileSet& set) : set_(set) {}
  Status Advance(int64_t course_position, TreatmentCourseRecord& course, int64_t event_position) override;
  Status Undo(int64_t course_position, TreatmentCourseRecord& course) override;

 private:
  DataFileSet& set_;
};

}  // namespace veltrano::trugo
