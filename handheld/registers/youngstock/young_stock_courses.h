// The course records of "UBehand.dat" as the young-stock screens walk them:
// counted, read and written by position, found by journal number and text,
// and removed when the registration that started one is deleted.
#pragma once

#include <cstdint>
#include <string_view>

#include "handheld/datastore/data_file_set.h"
#include "handheld/registers/courses/treatment_courses.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

class YoungStockCourses {
 public:
  // REQUIRES: `set` outlives this object.
  explicit YoungStockCourses(DataFileSet& set) : set_(set) {}

  // Without "UBehand.dat" courses are not checked.
  bool present() const { return set_.is_open(DataFileId::kUBehand); }
  int64_t count() const;
  Result<YoungStockCourseRecord> Read(int64_t position) const;
  Status Write(int64_t position, const YoungStockCourseRecord& record);
  // Dropped when it is the file's last record appended here, else blanked.
  Status Remove(int64_t position);
  // The first record (lowest position) with this journal number and text;
  // -1 when none.
  Result<int64_t> FindFirst(int32_t journal, std::string_view text) const;

  DataFileSet& set() const { return set_; }

 private:
  DataFileSet& set_;
};

}  // namespace veltrano::trugo
