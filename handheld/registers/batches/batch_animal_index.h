// Which test batch holds an animal id: built with one pass over "Hold.dat",
// so checking a candidate costs a lookup, not a pass over every batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "handheld/datastore/hold_file.h"

namespace veltrano::trugo {

class BatchAnimalIndex {
 public:
  // Every animal of every test batch (open or closed) in the file.
  Status Build(const HoldFile& hold);
  // Replaces what the index holds for batch record `index` by its animals.
  void Update(int64_t index, const BatchRecord& record);
  // The batch id of the first batch (in file order) other than record
  // `skip` that holds `dyr_id`.
  std::optional<int32_t> Find(std::string_view dyr_id, int64_t skip) const;

 private:
  struct Entry {
    int64_t record;
    int32_t batch_id;
  };
  void Add(int64_t index, const BatchRecord& record);
  std::unordered_multimap<std::string, Entry> entries_;
};

}  // namespace veltrano::trugo
