/*
 * Keeps each test file as one flat byte vector of fixed-size records, in a map keyed by file id.
 * Reads and writes find record i at i * record_size. Reads past the end return nothing, and writes
 * past the end grow the file with zeros. Counters record reads and successful writes for tests to
 * check.
 */
#include "handheld/feeding/common/memory_record_files.h"

#include <algorithm>

namespace veltrano::trugo {

void MemoryRecordFiles::AddFile(DataFileId id, int record_size, const std::vector<std::vector<uint8_t>>& records) {
  File f;
  f.record_size = record_size;
  f.base_count = static_cast<int32_t>(records.size());
  for (const auto& r : records) {
    std::vector<uint8_t> padded = r;
    // Shorter records are zero-padded and longer ones are cut to record_size, so record starts
    // stay multiples of it.
    padded.resize(static_cast<size_t>(record_size), 0);
    f.bytes.insert(f.bytes.end(), padded.begin(), padded.end());
  }
  files_[id] = std::move(f);
}

std::vector<uint8_t> MemoryRecordFiles::Record(DataFileId id, int64_t index) const {
  // at() throws for a file that was never added, while the overrides below return 0 or NotFound
  // instead.
  const File& f = files_.at(id);
  const size_t start = static_cast<size_t>(index) * static_cast<size_t>(f.record_size);
  if (start >= f.bytes.size()) return {};
  const size_t end = std::min(f.bytes.size(), start + static_cast<size_t>(f.record_size));
  return {f.bytes.begin() + static_cast<std::ptrdiff_t>(start), f.bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

int32_t MemoryRecordFiles::BaseCount(DataFileId id) const {
  auto it = files_.find(id);
  return it == files_.end() ? 0 : it->second.base_count;
}

int64_t MemoryRecordFiles::RecordSize(DataFileId id) const {
  auto it = files_.find(id);
  return it == files_.end() ? 0 : it->second.record_size;
}

Result<size_t> MemoryRecordFiles::ReadRecord(DataFileId id, int64_t index, std::span<uint8_t> record) {
  auto it = files_.find(id);
  if (it == files_.end()) return Status::NotFound("file not open");
  if (index < 0) return Status::InvalidArgument("negative record index");
  // Counted only once the id and index are valid, and also for reads past the end.
  ++reads_;
  const File& f = it->second;
  const size_t start = static_cast<size_t>(index) * static_cast<size_t>(f.record_size);
  if (start >= f.bytes.size()) return size_t{0};
  // Copies as much as the caller's span holds, which can run into the following records. Near the
  // end of the file fewer bytes come back.
  const size_t n = std::min(record.size(), f.bytes.size() - start);
  std::copy_n(f.bytes.begin() + static_cast<std::ptrdiff_t>(start), n, record.begin());
  return n;
}

Status MemoryRecordFiles::WriteRecord(DataFileId id, int64_t index, std::span<const uint8_t> record) {
  auto it = files_.find(id);
  if (it == files_.end()) return Status::NotFound("file not open");
  if (index < 0) return Status::InvalidArgument("negative record index");
  if (fail_writes_) return Status::IoError("write failed");
  File& f = it->second;
  const size_t start = static_cast<size_t>(index) * static_cast<size_t>(f.record_size);
  // Writing beyond the end zero-fills the gap. base_count stays as it was when the file was added.
  if (f.bytes.size() < start + record.size()) f.bytes.resize(start + record.size(), 0);
  std::copy(record.begin(), record.end(), f.bytes.begin() + static_cast<std::ptrdiff_t>(start));
  ++writes_;
  return Status::Ok();
}

}  // namespace veltrano::trugo
