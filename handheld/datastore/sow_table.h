// All sows of the herd in memory, sorted by sow number: a shorter number
// sorts first, numbers of one length byte-wise (so 9 < 10 < 100 and 10 < 9A).
//
// The records are kept in the order they were loaded or added, and the sort
// order is an index over them: inserting a sow moves four bytes per sow
// behind it instead of a whole record, and loading needs no copying.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "handheld/datastore/sow_record.h"

namespace veltrano::trugo {

// <0, 0, >0 as `a` sorts before, with or after `b`.
int CompareSowNumbers(std::string_view a, std::string_view b);

class SowTable {
 public:
  // Room added whenever the table is full.
  static constexpr int kGrowth = 30;

  SowTable() = default;
  SowTable(const SowTable&) = delete;
  SowTable& operator=(const SowTable&) = delete;

  // Loading, in two steps: StartLoad empties the table and returns room for
  // `count` records, which the caller fills with the records of the sow file
  // in file order; FinishLoad then takes the first `desktop_count` as the
  // desktop's and places the rest, appended on the handheld, at their sorted
  // places. One whose number equals another one's goes before it.
  // The desktop writes its part in order; one pass checks that, and when it
  // is not, the index over the desktop's records is sorted (the records stay
  // as they lie), so every sow is still found.
  // REQUIRES: 0 <= desktop_count <= count.
  std::span<SowRecord> StartLoad(int count);
  void FinishLoad(int desktop_count);
  // The records in file order, as loaded (and inserted) so far.
  std::span<const SowRecord> stored() const { return {records_, static_cast<size_t>(stored_)}; }

  void Clear();

  int size() const { return static_cast<int>(order_.size()); }
  int capacity() const { return capacity_; }
  int desktop_count() const { return desktop_count_; }
  int inserted_count() const { return inserted_count_; }
  bool SowFound() const { return sow_found_; }

  // REQUIRES: 0 <= index < size().
  const SowRecord& at(int index) const { return records_[static_cast<size_t>(order_[static_cast<size_t>(index)])]; }
  SowRecord& at(int index) { return records_[static_cast<size_t>(order_[static_cast<size_t>(index)])]; }

  // Binary search for `number` between `low` and `high` inclusive: the index
  // of the sow with SowFound() true, or the index at which it would have to
  // be inserted with SowFound() false.
  // REQUIRES: 0 <= low and high < size() (an empty range, low > high, is fine).
  int FindSowIndex(std::string_view number, int low, int high);

  // Searches the whole table.
  int FindSowIndex(std::string_view number) { return FindSowIndex(number, 0, size() - 1); }

  // Inserts a copy of `record` at `index` (the index FindSowIndex returned).
  // REQUIRES: 0 <= index <= size().
  void Insert(int index, const SowRecord& record);

 private:
  struct Release {
    void operator()(SowRecord* p) const { ::operator delete(p); }
  };
  // Storage for `capacity_` records, of which the first `stored_` are set.
  // Raw allocation: loading reads the file straight into it.
  void Reserve(int capacity);
  bool DesktopInOrder() const;

  std::unique_ptr<SowRecord, Release> storage_;
  SowRecord* records_ = nullptr;
  int stored_ = 0;
  std::vector<int32_t> order_;  // positions in storage, in sort order
  int capacity_ = 0;
  int desktop_count_ = 0;
  int inserted_count_ = 0;
  bool sow_found_ = false;
};

}  // namespace veltrano::trugo
