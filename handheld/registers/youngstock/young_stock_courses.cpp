/*
 * Gives bounds-checked positional access to the course records of UBehand.dat in the data-file
 * set. The count comes from the file header, and Read and Write reject positions outside it.
 * Remove either drops the final appended record or blanks one in place, and FindFirst scans from
 * position 0.
 */
#include "handheld/registers/youngstock/young_stock_courses.h"

#include <algorithm>

namespace veltrano::trugo {

int64_t YoungStockCourses::count() const {
  if (!present()) return 0;
  const DataFileHeader& h = set_.header(DataFileId::kUBehand);
  // Negative header counts are taken as 0, and the sum is formed in 64 bits.
  return int64_t{std::max(h.base_count, 0)} + std::max(h.added_count, 0);
}

Result<YoungStockCourseRecord> YoungStockCourses::Read(int64_t position) const {
  if (position < 0 || position >= count()) {
    return Status::InvalidArgument("UBehand.dat holds no record " + std::to_string(position));
  }
  return ReadYoungStockCourseRecord(set_, position);
}

Status YoungStockCourses::Write(int64_t position, const YoungStockCourseRecord& record) {
  if (position < 0 || position >= count()) {
    return Status::InvalidArgument("UBehand.dat holds no record " + std::to_string(position));
  }
  return set_.WriteRecord(DataFileId::kUBehand, position, record.bytes());
}

Status YoungStockCourses::Remove(int64_t position) {
  // Only the final record beyond the base count is dropped, shrinking the file. Any other record
  // is overwritten with a default record, so later positions keep their places.
  const bool last_appended = position >= set_.header(DataFileId::kUBehand).base_count && position + 1 == count();
  if (last_appended) return set_.DropLastRecord(DataFileId::kUBehand);
  return Write(position, YoungStockCourseRecord());
}

Result<int64_t> YoungStockCourses::FindFirst(int32_t journal, std::string_view text) const {
  for (int64_t p = 0; p < count(); ++p) {
    Result<YoungStockCourseRecord> r = Read(p);
    if (!r.ok()) return r.status();
    // Blank records are skipped, so a removed course never matches. A read failure ends the scan
    // with its error.
    if (!r->is_blank() && r->journal_number() == journal && r->key() == text) return p;
  }
  return int64_t{-1};
}

}  // namespace veltrano::trugo
