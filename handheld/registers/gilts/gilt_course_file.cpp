/*
 * Wraps the gilts' course file (kPBehand) inside the shared data file set. count adds the file
 * header's two record counts, and Read checks a position against that count before reading.
 * ForEach reads each position in turn. Register, Advance and Undo pass their arguments to the
 * shared treatment course functions, with positions narrowed to int and event positions to
 * int32_t.
 */
#include "handheld/registers/gilts/gilt_course_file.h"

#include <algorithm>
#include <string>

namespace veltrano::trugo {

int64_t GiltCourseFile::count() const {
  if (!is_open()) return 0;
  const DataFileHeader& h = set_.header(DataFileId::kPBehand);
  // Each negative header count is treated as zero, and the sum is taken in 64 bits, so two large
  // counts cannot overflow; for example, base 3 and added -1 give 3.
  return int64_t{std::max(h.base_count, 0)} + std::max(h.added_count, 0);
}

Result<TreatmentCourseRecord> GiltCourseFile::Read(int64_t position) const {
  // count() is 0 while the file is closed, so every position is refused then.
  if (position < 0 || position >= count()) return Status::InvalidArgument("no course record " + std::to_string(position));
  return ReadCourseRecord(set_, DataFileId::kPBehand, position);
}

Status GiltCourseFile::ForEach(const Visitor& visit) const {
  const int64_t n = count();
  for (int64_t p = 0; p < n; ++p) {
    Result<TreatmentCourseRecord> r = Read(p);
    if (!r.ok()) return r.status();
    // A failed read stops the walk and its status is returned, but a visitor that returns false
    // ends the walk with Ok.
    if (!visit(p, *r)) break;
  }
  return Status::Ok();
}

Result<bool> GiltCourseFile::Register(int16_t animal, int16_t day, int32_t journal, int64_t event) {
  // Without the course file nothing is registered, and the caller goes on as if the treatment had
  // been accepted.
  if (!is_open()) return true;
  Result<int> r = RegisterGiltTreatment(set_, prompts_, animal, day, journal, static_cast<int32_t>(event));
  if (!r.ok()) return r.status();
  // Any result other than kTreatmentAccepted becomes false rather than an error.
  return *r == kTreatmentAccepted;
}

Status GiltCourseFile::Advance(int64_t position, TreatmentCourseRecord& record, int64_t event) {
  return AdvanceGiltTreatment(set_, static_cast<int>(position), record, static_cast<int32_t>(event));
}

Status GiltCourseFile::Undo(int64_t position, TreatmentCourseRecord& record) {
  return UndoGiltTreatment(set_, static_cast<int>(position), record);
}

}  // namespace veltrano::trugo
