/*
 * Reads the little-endian int16 animal at the start of each event record, a block at a time. When
 * every animal is equal to or above the one before it, the result keeps an empty index. Otherwise
 * it builds (animal, position) entries sorted by animal. Read runs once, when the set opens;
 * PositionsOf later answers from that index with a binary search.
 */
#include "handheld/datastore/desktop_event_order.h"

#include <algorithm>
#include <string>

#include "platform/base/byte_order.h"

namespace veltrano::trugo {
namespace {

// Records read per block while the animals are read.
constexpr int64_t kOrderBlockRecords = 4096;

}  // namespace

Result<DesktopEventOrder> DesktopEventOrder::Read(RandomAccessFile& file, int64_t records_start,
                                                  int64_t record_size, int64_t count) {
  std::vector<int16_t> animals;
  animals.reserve(static_cast<size_t>(count));
  std::vector<uint8_t> block;
  bool sorted = true;
  for (int64_t at = 0; at < count;) {
    // The last block may be short: 10000 records are read as 4096, 4096 and 1808.
    const int64_t n = std::min(kOrderBlockRecords, count - at);
    block.resize(static_cast<size_t>(n * record_size));
    Result<size_t> read = file.ReadAt(static_cast<uint64_t>(records_start + at * record_size), block.data(), block.size());
    if (!read.ok()) return read.status();
    if (*read != block.size()) return Status::Corruption("the event records cannot be read whole");
    for (int64_t k = 0; k < n; ++k) {
      const int16_t animal = LoadLe16(block.data() + k * record_size);
      // Equal neighbours keep the part sorted. A single drop, such as a 2 after a 3, marks it
      // unsorted for the rest of the pass.
      if (!animals.empty() && animal < animals.back()) sorted = false;
      animals.push_back(animal);
    }
    at += n;
  }
  DesktopEventOrder order;
  if (sorted) return order;
  order.indexed_ = true;
  order.index_.reserve(animals.size());
  for (size_t i = 0; i < animals.size(); ++i) order.index_.push_back(Entry{animals[i], static_cast<int32_t>(i)});
  // Entries go in by position, so the stable sort leaves each animal's positions ascending, which
  // is the file order PositionsOf returns.
  std::stable_sort(order.index_.begin(), order.index_.end(),
                   [](const Entry& a, const Entry& b) { return a.animal < b.animal; });
  return order;
}

std::vector<int64_t> DesktopEventOrder::PositionsOf(int16_t animal) const {
  const auto first = std::lower_bound(index_.begin(), index_.end(), animal,
                                      [](const Entry& e, int16_t a) { return e.animal < a; });
  std::vector<int64_t> positions;
  for (auto it = first; it != index_.end() && it->animal == animal; ++it) positions.push_back(it->position);
  return positions;
}

}  // namespace veltrano::trugo
