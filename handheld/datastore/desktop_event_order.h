// The order of the desktop's part of an event file ("Haen.dat",
// "PHaen.dat"). The desktop writes it sorted by animal, so one animal's
// records are found by a binary search over the file. A part that is not
// sorted would hide records from that search; it is indexed by animal when
// the set opens, so every animal's whole history is still found, in file
// order. The file itself is left as it is.
#pragma once

#include <cstdint>
#include <vector>

#include "handheld/datastore/file_system.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

class DesktopEventOrder {
 public:
  // A part that is sorted (an empty one, or a file made on the handheld).
  DesktopEventOrder() = default;

  // Reads the animal of each of the `count` records of `record_size` bytes
  // from `records_start` in one pass; indexes them when they are not sorted.
  // REQUIRES: the file holds the records (its length was checked).
  static Result<DesktopEventOrder> Read(RandomAccessFile& file, int64_t records_start, int64_t record_size,
                                        int64_t count);

  // Whether the file's order supports the binary search on the animal.
  bool sorted() const { return !indexed_; }

  // Positions of `animal`'s desktop records in file order.
  // REQUIRES: !sorted().
  std::vector<int64_t> PositionsOf(int16_t animal) const;

 private:
  struct Entry {
    int16_t animal;
    int32_t position;
  };
  bool indexed_ = false;
  std::vector<Entry> index_;  // by animal, then position
};

}  // namespace veltrano::trugo
