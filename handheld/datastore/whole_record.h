// Reading one fixed record whole: a record the file does not hold whole is
// damage, never a record of zeros.
#pragma once

#include <string>

#include "handheld/datastore/data_file_set.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

template <typename Record>
Result<Record> ReadWholeRecord(DataFileSet& set, DataFileId id, int64_t index) {
  typename Record::Bytes bytes{};
  Result<size_t> read = set.ReadRecord(id, index, bytes);
  if (!read.ok()) return read.status();
  if (*read != bytes.size()) {
    return Status::Corruption(std::string(SpecOf(id).name) + " does not hold record " + std::to_string(index) +
                              " whole");
  }
  return Record(bytes);
}

}  // namespace veltrano::trugo
