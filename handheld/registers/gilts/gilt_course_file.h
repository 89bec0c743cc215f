// The gilts' course file "PBehand.dat" as the gilt screens walk it: counted,
// read and visited in file order. Registering, carrying out and undoing a
// step go through the shared course rules of treatment_courses.h.
#pragma once

#include <cstdint>
#include <functional>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/data_store_prompts.h"
#include "handheld/registers/courses/treatment_courses.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

class GiltCourseFile {
 public:
  // REQUIRES: `set` and `prompts` outlive this object.
  GiltCourseFile(DataFileSet& set, DataStorePrompts& prompts) : set_(set), prompts_(prompts) {}

  // Without "PBehand.dat" courses are not kept.
  bool is_open() const { return set_.is_open(DataFileId::kPBehand); }
  int64_t count() const;  // desktop's records + the handheld's

  Result<TreatmentCourseRecord> Read(int64_t position) const;
  using Visitor = std::function<bool(int64_t position, const TreatmentCourseRecord& record)>;
  // Every record in file order until the visitor returns false.
  Status ForEach(const Visitor& visit) const;

  // A new treatment of `journal` for gilt `animal` on `day`, its event at
  // `event` in "PHaen.dat". False when refused (the user was told why);
  // true without a course file.
  Result<bool> Register(int16_t animal, int16_t day, int32_t journal, int64_t event);
  Status Advance(int64_t position, TreatmentCourseRecord& record, int64_t event);
  Status Undo(int64_t position, TreatmentCourseRecord& record);

 private:
  DataFileSet& set_;
  DataStorePrompts& prompts_;
};

}  // namespace veltrano::trugo
