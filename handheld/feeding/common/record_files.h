// The feeding records' view of the data files: whole records read and
// written in place at their index. DataFileRecords serves it from the open
// data-file set; tests put an in-memory or failing one in its place.
#pragma once

#include <cstdint>
#include <span>

#include "handheld/datastore/data_file_set.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

class RecordFiles {
 public:
  virtual ~RecordFiles() = default;

  virtual bool IsOpen(DataFileId id) const = 0;
  // The header's first word (the record count of the pen files).
  virtual int32_t BaseCount(DataFileId id) const = 0;
  virtual int64_t RecordSize(DataFileId id) const = 0;
  // Reads record `index`; returns the bytes read, fewer at the end of the file.
  virtual Result<size_t> ReadRecord(DataFileId id, int64_t index, std::span<uint8_t> record) = 0;
  virtual Status WriteRecord(DataFileId id, int64_t index, std::span<const uint8_t> record) = 0;
};

class DataFileRecords : public RecordFiles {
 public:
  // REQUIRES: `set` outlives this object.
  explicit DataFileRecords(DataFileSet& set) : set_(set) {}

  bool IsOpen(DataFileId id) const override { return set_.is_open(id); }
  int32_t BaseCount(DataFileId id) const override { return set_.header(id).base_count; }
  int64_t RecordSize(DataFileId id) const override { return set_.RecordSize(id); }
  Result<size_t> ReadRecord(DataFileId id, int64_t index, std::span<uint8_t> record) override {
    return set_.ReadRecord(id, index, record);
  }
  Status WriteRecord(DataFileId id, int64_t index, std::span<const uint8_t> record) override {
    return set_.WriteRecord(id, index, record);
  }

 private:
  DataFileSet& set_;
};

}  // namespace veltrano::trugo
