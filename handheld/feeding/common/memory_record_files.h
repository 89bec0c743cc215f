// RecordFiles held in memory, for tests: each file is a record size, a base
// count and its records' bytes; writes can be made to fail.
#pragma once

#include <map>
#include <vector>

#include "handheld/feeding/common/record_files.h"

namespace veltrano::trugo {

class MemoryRecordFiles : public RecordFiles {
 public:
  struct File {
    int record_size = 0;
    int32_t base_count = 0;
    std::vector<uint8_t> bytes;  // the records, from record 0 on
  };

  // Adds (or replaces) a file of `records`, base count = their number.
  void AddFile(DataFileId id, int record_size, const std::vector<std::vector<uint8_t>>& records);
  File& file(DataFileId id) { return files_.at(id); }
  std::vector<uint8_t> Record(DataFileId id, int64_t index) const;
  int writes() const { return writes_; }
  int reads() const { return reads_; }
  // Every write from now on fails.
  void FailWrites(bool fail) { fail_writes_ = fail; }

  bool IsOpen(DataFileId id) const override { return files_.count(id) != 0; }
  int32_t BaseCount(DataFileId id) const override;
  int64_t RecordSize(DataFileId id) const override;
  Result<size_t> ReadRecord(DataFileId id, int64_t index, std::span<uint8_t> record) override;
  Status WriteRecord(DataFileId id, int64_t index, std::span<const uint8_t> record) override;

 private:
  std::map<DataFileId, File> files_;
  int writes_ = 0;
  int reads_ = 0;
  bool fail_writes_ = false;
};

}  // namespace veltrano::trugo
