/*
 * Reads and writes one event file of a DataFileSet by position: the first base_count records are
 * the desktop's and the added_count records behind them are the handheld's. Rewrite and Delete
 * write through the set and change the caller's record only after the write succeeds.
 * ForEachOfAnimal finds the desktop run by a binary search over 2-byte animal reads, or through
 * the set's DesktopEventOrder when that part is unsorted. It then scans the whole handheld part,
 * since that part is in creation order.
 */
#include "handheld/datastore/event_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"

namespace veltrano::trugo {
namespace {

// Records read per block while a run of one animal is walked.
constexpr int64_t kEventBlockRecords = 64;

std::string PositionText(const char* what, int64_t position, int64_t base, int64_t added) {
  // For position 2 in a file of 1 desktop and 1 handheld record, the result is "Ret pos: 2, 1, 1".
  return std::string(what) + ": " + std::to_string(position) + ", " + std::to_string(base) + ", " +
         std::to_string(added);
}

}  // namespace

// A negative header count reads as 0, so record_count and the position checks never go below zero.
int64_t EventFile::base_count() const { return std::max<int64_t>(set_.header(id_).base_count, 0); }
int64_t EventFile::added_count() const { return std::max<int64_t>(set_.header(id_).added_count, 0); }

Result<int64_t> EventFile::Append(const EventRecord& record) { return set_.AppendRecord(id_, record.bytes()); }

Status EventFile::Rewrite(int64_t position, EventRecord& record) {
  if (position < 0 || position >= record_count()) {
    return Status::InvalidArgument(PositionText("Ret pos", position, base_count(), added_count()));
  }
  // The flag is set on a copy, so a failed write leaves the caller's record without it.
  EventRecord changed = record;
  changed.add_flags(kEventChanged);
  if (Status s = set_.WriteRecord(id_, position, changed.bytes()); !s.ok()) return s;
  record = changed;
  return Status::Ok();
}

Status EventFile::Delete(int64_t position, EventRecord& record) {
  if (position < 0 || position >= record_count()) {
    return Status::InvalidArgument(PositionText("Slet pos", position, base_count(), added_count()));
  }
  EventRecord deleted = record;
  deleted.add_flags(kEventDeleted);
  // Only the last handheld record is dropped by lowering the count. A desktop record, even the
  // last one, is rewritten with the flag, so base_count never changes here.
  if (position >= base_count() && position == record_count() - 1) {
    if (Status s = set_.DropLastRecord(id_); !s.ok()) return s;
  } else if (Status s = set_.WriteRecord(id_, position, deleted.bytes()); !s.ok()) {
    return s;
  }
  record = deleted;
  return Status::Ok();
}

Result<int16_t> EventFile::AnimalAt(int64_t position) const {
  uint8_t animal[2];
  Result<size_t> read = set_.ReadRecord(id_, position, animal);
  if (!read.ok()) return read.status();
  // Only the 2 animal bytes at the start of the record are read; getting fewer means the file ends
  // before its counts say.
  if (*read != sizeof animal) return Status::Corruption(std::string(SpecOf(id_).name) + " is shorter than its counts");
  return LoadLe16(animal);
}

Status EventFile::VisitRun(int64_t first, int64_t end, int16_t animal, bool stop_at_other,
                           const Visitor& visit) const {
  std::vector<uint8_t> block;
  for (int64_t at = first; at < end;) {
    // A sorted desktop run is read 64 records at a time because the walk ends at the first record
    // of another animal. The handheld range is read in one block, and other animals in it are
    // skipped.
    const int64_t n = stop_at_other ? std::min(kEventBlockRecords, end - at) : end - at;
    block.resize(static_cast<size_t>(n) * kEventRecordSize);
    Result<size_t> read = set_.ReadRecord(id_, at, block);
    if (!read.ok()) return read.status();
    if (*read != block.size()) return Status::Corruption(std::string(SpecOf(id_).name) + " is shorter than its counts");
    for (int64_t k = 0; k < n; ++k) {
      const uint8_t* bytes = block.data() + k * kEventRecordSize;
      if (LoadLe16(bytes) != animal) {
        if (stop_at_other) return Status::Ok();
        continue;
      }
      visit(at + k, EventRecord::FromBytes(std::span<const uint8_t>(bytes, kEventRecordSize)));
    }
    at += n;
  }
  return Status::Ok();
}

Status EventFile::VisitIndexed(int16_t animal, const Visitor& visit) const {
  std::vector<uint8_t> bytes(kEventRecordSize);
  for (int64_t position : set_.desktop_event_order(id_).PositionsOf(animal)) {
    Result<size_t> read = set_.ReadRecord(id_, position, bytes);
    if (!read.ok()) return read.status();
    if (*read != bytes.size()) return Status::Corruption(std::string(SpecOf(id_).name) + " is shorter than its counts");
    visit(position, EventRecord::FromBytes(bytes));
  }
  return Status::Ok();
}

Status EventFile::ForEachOfAnimal(int16_t animal, const Visitor& visit) const {
  if (!is_open()) return Status::Ok();
  if (!set_.desktop_event_order(id_).sorted()) {
    if (Status s = VisitIndexed(animal, visit); !s.ok()) return s;
    return VisitRun(base_count(), record_count(), animal, false, visit);
  }
  // The first desktop record whose animal is not below the one sought.
  int64_t low = 0;
  int64_t high = base_count();
  while (low < high) {
    // For desktop animals 1,2,2,2,3 and animal 2: mid 2 and then mid 1 move high to 1, and mid 0
    // moves low to 1. So the run starts at position 1, and VisitRun stops at position 4.
    const int64_t mid = low + (high - low) / 2;
    Result<int16_t> probed = AnimalAt(mid);
    if (!probed.ok()) return probed.status();
    if (*probed < animal) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (Status s = VisitRun(low, base_count(), animal, true, visit); !s.ok()) return s;
  return VisitRun(base_count(), record_count(), animal, false, visit);
}

}  // namespace veltrano::trugo
