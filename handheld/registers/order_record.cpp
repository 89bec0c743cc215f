/*
 * Reads and writes the fixed-size order records of Bestil.dat by index. The valid indexes run from
 * 0 to the header's base count, so a closed file has no orders and refuses every index. Writes
 * only replace existing records and never extend the file.
 */
#include "handheld/registers/order_record.h"

#include <algorithm>

namespace veltrano::trugo {

int OrderFile::count() const {
  if (!set_.is_open(DataFileId::kBestil)) return 0;
  // A negative base count is treated as an empty file.
  return std::max(set_.header(DataFileId::kBestil).base_count, 0);
}

Result<OrderRecord> OrderFile::Read(int index) const {
  if (index < 0 || index >= count()) return Status::InvalidArgument("Bestil.dat holds no order " + std::to_string(index));
  OrderRecord::Bytes bytes{};
  Result<size_t> read = set_.ReadRecord(DataFileId::kBestil, index, bytes);
  if (!read.ok()) return read.status();
  // A short read is reported as corruption instead of returning a record that is partly zero.
  if (*read != bytes.size()) return Status::Corruption("Bestil.dat is shorter than its order count");
  return OrderRecord(bytes);
}

Status OrderFile::Write(int index, const OrderRecord& record) {
  if (index < 0 || index >= count()) return Status::InvalidArgument("Bestil.dat holds no order " + std::to_string(index));
  return set_.WriteRecord(DataFileId::kBestil, index, record.bytes());
}

}  // namespace veltrano::trugo
