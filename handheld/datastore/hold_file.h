// "Hold.dat" as the test batches and the gilt numbering share it: the id
// series from which new animal ids are drawn, the test mode, and the batch
// records (test batches and litter records) behind them. The series and the
// test mode are the ones the data-file set read at start-up; every change is
// written through at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "handheld/datastore/batch_record.h"
#include "handheld/datastore/data_file_set.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// An animal id ("DyrId") is a prefix, a 5-digit running number and the
// 2-digit birth year. Splits off the last 7 characters; nullopt for an id of
// 7 characters or fewer or whose last 7 are no number.
struct AnimalIdParts {
  std::string prefix;
  int32_t number = 0;  // running number * 100 + year
};
std::optional<AnimalIdParts> SplitAnimalId(std::string_view id);

// The next id of a series after `id`: the same prefix and year, the running
// number one higher ("%s%07ld"). nullopt when `id` cannot be split or the
// running number is at the top of its five digits: a series never wraps
// around to ids that were handed out before.
std::optional<std::string> NextAnimalId(std::string_view id);

class HoldFile {
 public:
  // REQUIRES: `set` outlives this object.
  explicit HoldFile(DataFileSet& set) : set_(set) {}

  bool present() const { return set_.is_open(DataFileId::kHold); }
  // -1 without "Hold.dat".
  int32_t test_mode() const { return set_.hold().test_mode; }
  // The series count the desktop wrote (-1 without the file).
  int32_t series_count() const { return set_.hold().series_count; }
  // Whether series `index` is one the handheld holds and may rewrite.
  bool valid_series(int index) const;
  // Series `index` as stored (with a leading "-" when it has one); empty for
  // an index that is not valid.
  std::string Series(int index) const;
  // Stores `text` (at most 13 bytes) as series `index`, in memory and file.
  Status SetSeries(int index, std::string_view text);

  // Batch records (0 without the file).
  int32_t batch_count() const;
  Result<BatchRecord> Read(int64_t index) const;
  Status Write(int64_t index, const BatchRecord& record);
  // Appends a record and rewrites the batch count; returns its index.
  Result<int64_t> Append(const BatchRecord& record);

  using Visitor = std::function<bool(int64_t index, const BatchRecord& record)>;
  // Every batch record in file order until the visitor returns false; read in
  // blocks, so a pass over the file costs few reads.
  Status ForEach(const Visitor& visit) const;

 private:
  DataFileSet& set_;
};

}  // namespace veltrano::trugo
