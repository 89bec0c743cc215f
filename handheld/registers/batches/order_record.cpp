/*
 * Reads and writes whole order records of "Bestil.dat" by index, after checking each index against
 * the order count.
 */
#include "handheld/registers/batches/order_record.h"

#include <algorithm>

#include "handheld/datastore/whole_record.h"

namespace veltrano::trugo {

int OrderFile::count() const {
  // A missing file counts as no orders, and a negative header count is taken as 0, so every index
  // is then refused.
  if (!set_.is_open(DataFileId::kBestil)) return 0;
  return std::max(set_.header(DataFileId::kBestil).base_count, 0);
}

Result<OrderRecord> OrderFile::Read(int index) const {
  if (index < 0 || index >= count()) return Status::InvalidArgument("Bestil.dat holds no order " + std::to_string(index));
  return ReadWholeRecord<OrderRecord>(set_, DataFileId::kBestil, index);
}

Status OrderFile::Write(int index, const OrderRecord& record) {
  if (index < 0 || index >= count()) return Status::InvalidArgument("Bestil.dat holds no order " + std::to_string(index));
  return set_.WriteRecord(DataFileId::kBestil, index, record.bytes());
}

}  // namespace veltrano::trugo
