/*
 * Reads, writes and appends young-stock registrations in the Ungdyr file of a data file set, one
 * fixed-size record per index. The header's base count N is the number of registrations, and index
 * N holds the new-entry record. Read and Write therefore accept 0..N, and Append writes a fresh
 * new-entry record behind each new registration before it raises N.
 */
#include "handheld/registers/youngstock/young_stock_record.h"

#include <algorithm>
#include <bit>

#include "handheld/datastore/day_number.h"
#include "handheld/datastore/whole_record.h"

namespace veltrano::trugo {

float YoungStockRecord::weight() const {
  // The weight field holds the float's raw bits, so set_weight(2.5f) reads back exactly 2.5f.
  return std::bit_cast<float>(static_cast<uint32_t>(Int32At(young_layout::kWeight)));
}

void YoungStockRecord::set_weight(float v) { SetInt32At(young_layout::kWeight, std::bit_cast<int32_t>(v)); }

int32_t YoungStockFile::count() const {
  // A closed file and a negative header count both read as 0 registrations.
  if (!set_.is_open(DataFileId::kUngdyr)) return 0;
  return std::max(set_.header(DataFileId::kUngdyr).base_count, 0);
}

Result<YoungStockRecord> YoungStockFile::Read(int32_t index) const {
  // With N = 1, indices 0 and 1 (the new-entry record) are accepted and 2 is refused.
  if (index < 0 || index > count()) return Status::InvalidArgument("Ungdyr.dat holds no record " + std::to_string(index));
  return ReadWholeRecord<YoungStockRecord>(set_, DataFileId::kUngdyr, index);
}

Status YoungStockFile::Write(int32_t index, const YoungStockRecord& record) {
  if (index < 0 || index > count()) return Status::InvalidArgument("Ungdyr.dat holds no record " + std::to_string(index));
  return set_.WriteRecord(DataFileId::kUngdyr, index, record.bytes());
}

Result<int32_t> YoungStockFile::Append(const YoungStockRecord& record) {
  const int32_t n = count();
  // Refuses once N has reached INT16_MAX (32767). At N = 32766 the new-entry record lands at
  // 32767.
  if (n >= INT16_MAX) return Status::InvalidArgument("Ungdyr.dat takes no further registration");
  // The record and the cleared new-entry record behind it first, the count
  // last: a registration reported as failed is never counted, so trying
  // again makes no second one.
  if (Status s = set_.WriteRecord(DataFileId::kUngdyr, n, record.bytes()); !s.ok()) return s;
  YoungStockRecord next;
  // The new-entry record gets only today's date. All other fields stay at their defaults.
  next.set_day(static_cast<int16_t>(TodayDayNumber()));
  if (Status s = set_.WriteRecord(DataFileId::kUngdyr, n + 1, next.bytes()); !s.ok()) return s;
  if (Status s = set_.SetBaseCount(DataFileId::kUngdyr, n + 1); !s.ok()) return s;
  // Returns the index of the new registration: the old N.
  return n;
}

}  // namespace veltrano::trugo
