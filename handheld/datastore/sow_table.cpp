#include "handheld/datastore/sow_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <numeric>
#include <type_traits>

namespace veltrano::trugo {
namespace {

// Records are created in raw storage by reading or copying their bytes.
static_assert(std::is_trivially_copyable_v<SowRecord> && std::is_trivially_destructible_v<SowRecord>);

// The table's order as one number: the text's length in the top bits, then
// the field's ten bytes high byte first with zeros behind the text, so that
// comparing keys compares sow numbers as CompareSowNumbers does. Built with
// word operations, as loading computes it for many records.
unsigned __int128 SortKey(const SowRecord& record) {
  static_assert(sow_layout::kNumberSize == 10);
  const uint8_t* field = record.bytes().data() + sow_layout::kNumber;
  uint64_t head = 0;  // bytes 0-7, byte 0 least significant
  std::memcpy(&head, field, sizeof head);
  if constexpr (std::endian::native == std::endian::big) head = __builtin_bswap64(head);
  // The lowest flagged byte is the first zero byte (borrows only run
  // towards more significant bytes, so flags above it may be false).
  const uint64_t zero_bits = (head - 0x0101010101010101ull) & ~head & 0x8080808080808080ull;
  unsigned length = 0;
  if (zero_bits != 0) {
    length = static_cast<unsigned>(__builtin_ctzll(zero_bits)) / 8;
    head &= length == 0 ? 0 : ~0ull >> (8 * (8 - length));
  } else {
    length = field[8] == 0 ? 8 : field[9] == 0 ? 9 : 10;
  }
  const unsigned tail = (length > 8 ? field[8] << 8 : 0) | (length > 9 ? field[9] : 0);
  return (static_cast<unsigned __int128>(length) << 80) |
         (static_cast<unsigned __int128>(__builtin_bswap64(head)) << 16) | tail;
}

}  // namespace

int CompareSowNumbers(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);  // byte-wise, as unsigned characters
}

void SowTable::Reserve(int capacity) {
  auto* fresh = static_cast<SowRecord*>(::operator new(sizeof(SowRecord) * static_cast<size_t>(capacity)));
  if (stored_ > 0) std::memcpy(static_cast<void*>(fresh), records_, sizeof(SowRecord) * static_cast<size_t>(stored_));
  storage_.reset(fresh);
  records_ = fresh;
  capacity_ = capacity;
  order_.reserve(static_cast<size_t>(capacity));
}

std::span<SowRecord> SowTable::StartLoad(int count) {
  Clear();
  Reserve(count + kGrowth);
  stored_ = count;
  return std::span<SowRecord>(records_, static_cast<size_t>(count));
}

void SowTable::FinishLoad(int desktop_count) {
  desktop_count_ = desktop_count;
  inserted_count_ = stored_ - desktop_count;
  order_.resize(static_cast<size_t>(desktop_count));
  std::iota(order_.begin(), order_.end(), 0);
  // A file out of order keeps its records as they lie; only the index is
  // sorted, so every sow can still be found. The file position breaks ties,
  // which keeps equal numbers in file order.
  struct Keyed {
    unsigned __int128 key;
    int32_t position;
  };
  const auto by_key = [](const Keyed& x, const Keyed& y) {
    return x.key != y.key ? x.key < y.key : x.position < y.position;
  };
  if (!DesktopInOrder()) {
    std::vector<Keyed> desktop;
    desktop.reserve(static_cast<size_t>(desktop_count));
    for (int32_t i = 0; i < desktop_count; ++i) desktop.push_back(Keyed{SortKey(records_[i]), i});
    std::sort(desktop.begin(), desktop.end(), by_key);
    for (size_t k = 0; k < desktop.size(); ++k) order_[k] = desktop[k].position;
  }
  if (inserted_count_ == 0) return;
  // The handheld's sows by key.
  std::vector<Keyed> appended;
  appended.reserve(static_cast<size_t>(inserted_count_));
  for (int32_t i = desktop_count; i < stored_; ++i) appended.push_back(Keyed{SortKey(records_[i]), i});
  std::sort(appended.begin(), appended.end(), by_key);
  // Merge the two sorted runs. The end of each run of desktop sows is found
  // by galloping from the previous one, which looks at few desktop records
  // when the handheld's sows are a small part of the herd.
  const auto before = [&](int32_t k, unsigned __int128 key) {
    return SortKey(records_[order_[static_cast<size_t>(k)]]) < key;
  };
  std::vector<int32_t> merged;
  merged.reserve(order_.capacity());
  int32_t d = 0;  // desktop sows placed so far: order_[0, d)
  for (const Keyed& entry : appended) {
    int32_t low = d;   // [d, low) sort before the key
    int32_t high = d;  // [high, desktop_count) may not
    for (int32_t step = 1; high < desktop_count && before(high, entry.key); step *= 2) {
      low = high + 1;
      high = std::min(desktop_count, high + step);
    }
    while (low < high) {  // the first index in [low, high) that does not sort before
      const int32_t mid = low + (high - low) / 2;
      if (before(mid, entry.key)) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    for (; d < low; ++d) merged.push_back(order_[static_cast<size_t>(d)]);
    merged.push_back(entry.position);
  }
  for (; d < desktop_count; ++d) merged.push_back(order_[static_cast<size_t>(d)]);
  order_ = std::move(merged);
}

bool SowTable::DesktopInOrder() const {
  if (desktop_count_ < 2) return true;
  unsigned __int128 previous = SortKey(records_[0]);
  for (int32_t i = 1; i < desktop_count_; ++i) {
    const unsigned __int128 key = SortKey(records_[i]);
    if (key < previous) return false;
    previous = key;
  }
  return true;
}

void SowTable::Clear() {
  storage_.reset();
  records_ = nullptr;
  order_ = {};
  stored_ = capacity_ = desktop_count_ = inserted_count_ = 0;
  sow_found_ = false;
}

int SowTable::FindSowIndex(std::string_view number, int low, int high) {
  sow_found_ = false;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int c = CompareSowNumbers(number, at(mid).number());
    if (c < 0) {
      high = mid - 1;
    } else if (c > 0) {
      low = mid + 1;
    } else {
      sow_found_ = true;
      return mid;
    }
  }
  return low;
}

void SowTable::Insert(int index, const SowRecord& record) {
  if (size() + 1 >= capacity_) Reserve(capacity_ + kGrowth);
  records_[stored_] = record;
  order_.insert(order_.begin() + index, stored_);
  ++stored_;
  ++inserted_count_;
}

}  // namespace veltrano::trugo
