/*
 * Maps each animal id of each test batch to its record index and batch id in an unordered
 * multimap, so one id may sit in several batches. Build clears the map and refills it in one pass
 * over the hold file. Update drops a record's entries before adding them again. Find picks the
 * lowest record index among the matches.
 */
#include "handheld/registers/batches/batch_animal_index.h"

namespace veltrano::trugo {

void BatchAnimalIndex::Add(int64_t index, const BatchRecord& record) {
  // Batches that are not test batches add nothing, and empty animal ids are skipped.
  if (!record.is_test_batch()) return;
  for (int i = 0; i < record.animal_count(); ++i) {
    std::string id = record.animal_id(i);
    if (!id.empty()) entries_.emplace(std::move(id), Entry{index, record.batch_id()});
  }
}

Status BatchAnimalIndex::Build(const HoldFile& hold) {
  entries_.clear();
  return hold.ForEach([this](int64_t index, const BatchRecord& record) {
    Add(index, record);
    return true;
  });
}

void BatchAnimalIndex::Update(int64_t index, const BatchRecord& record) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = it->second.record == index ? entries_.erase(it) : std::next(it);
  }
  Add(index, record);
}

std::optional<int32_t> BatchAnimalIndex::Find(std::string_view dyr_id, int64_t skip) const {
  std::optional<Entry> first;
  const auto [begin, end] = entries_.equal_range(std::string(dyr_id));
  for (auto it = begin; it != end; ++it) {
    if (it->second.record == skip) continue;
    // The multimap keeps no order, so the lowest record index is what stands for file order.
    if (!first || it->second.record < first->record) first = it->second;
  }
  if (!first) return std::nullopt;
  return first->batch_id;
}

}  // namespace veltrano::trugo
