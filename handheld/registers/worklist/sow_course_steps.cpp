#include "handheld/registers/worklist/sow_course_steps.h"

#include <limits>

#include "handheld/registers/courses/treatment_courses.h"

namespace veltrano::trugo {

namespace {

// The course rules take positions as int; a position beyond that is no
// record they could have written.
Status CheckPosition(int64_t position) {
  if (position > std::numeric_limits<int32_t>::max()) {
    return Status::InvalidArgument("course position " + std::to_string(position) + " is out of range");
  }
  return Status::Ok();
}

}  // namespace

Status CourseFileSteps::Advance(int64_t course_position, TreatmentCourseRecord& course, int64_t event_position) {
  if (Status s = CheckPosition(course_position); !s.ok()) return s;
  if (Status s = CheckPosition(event_position); !s.ok()) return s;
  return AdvanceSowTreatment(set_, static_cast<int>(course_position), course, static_cast<int32_t>(event_position));
}

Status CourseFileSteps::Undo(int64_t course_position, TreatmentCourseRecord& course) {
  if (Status s = CheckPosition(course_position); !s.ok()) return s;
  return UndoSowTreatment(set_, static_cast<int>(course_position), course);
}

}  // namespace veltrano::trugo
