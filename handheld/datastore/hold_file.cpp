/*
 * Reads and rewrites Hold.dat through the shared DataFileSet, which holds the parsed header and
 * does every file access. HoldFile keeps only that reference. Each index is checked here against
 * the header's counts before any call reaches the set, so a bad index writes nothing. Animal ids
 * are split and advanced as text by free functions that never touch the file.
 */
#include "handheld/datastore/hold_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <vector>

#include "handheld/datastore/whole_record.h"

namespace veltrano::trugo {

namespace {

constexpr int kIdDigits = 7;
// ForEach fetches this many records per read, so 130 records are read as blocks of 64, 64 and 2.
constexpr int kHoldBlockRecords = 64;
constexpr int32_t kTopRunningNumber = 99999;

}  // namespace

std::optional<AnimalIdParts> SplitAnimalId(std::string_view id) {
  // An id needs at least one prefix character in front of the seven digits.
  if (id.size() <= static_cast<size_t>(kIdDigits)) return std::nullopt;
  const std::string_view digits = id.substr(id.size() - kIdDigits);
  int32_t number = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return AnimalIdParts{std::string(id.substr(0, id.size() - kIdDigits)), number};
}

std::optional<std::string> NextAnimalId(std::string_view id) {
  const std::optional<AnimalIdParts> parts = SplitAnimalId(id);
  // Dividing by 100 drops the two-digit year and leaves the running number. At 99999 there is no
  // sixth digit to carry into, so no id is made. Adding 100 raises the running number by one and
  // keeps the year: DK1230004525 gives 4525, then 4625, so DK1230004625.
  if (!parts || parts->number / 100 >= kTopRunningNumber) return std::nullopt;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%07ld", static_cast<long>(parts->number + 100));
  return parts->prefix + digits;
}

bool HoldFile::valid_series(int index) const {
  // An index must lie inside both the stored array and the count the desktop wrote. An index below
  // the array size but at or above series_count is still rejected.
  return present() && index >= 0 && index < static_cast<int>(set_.hold().series.size()) &&
         index < set_.hold().series_count;
}

std::string HoldFile::Series(int index) const {
  if (!valid_series(index)) return {};
  const auto& text = set_.hold().series[static_cast<size_t>(index)];
  return LoadFixedText(text.data(), text.size());
}

Status HoldFile::SetSeries(int index, std::string_view text) {
  if (!valid_series(index)) return Status::InvalidArgument("Hold.dat holds no id series " + std::to_string(index));
  std::array<uint8_t, kHoldIdSeriesSize> bytes{};
  StoreFixedText(bytes.data(), bytes.size(), text);
  return set_.WriteHoldSeries(index, bytes);
}

// A negative count in the header means no records.
int32_t HoldFile::batch_count() const { return present() ? std::max(set_.hold().batch_count, 0) : 0; }

Result<BatchRecord> HoldFile::Read(int64_t index) const {
  if (index < 0 || index >= batch_count()) {
    return Status::InvalidArgument("Hold.dat holds no batch record " + std::to_string(index));
  }
  return ReadWholeRecord<BatchRecord>(set_, DataFileId::kHold, index);
}

Status HoldFile::Write(int64_t index, const BatchRecord& record) {
  if (index < 0 || index >= batch_count()) {
    return Status::InvalidArgument("Hold.dat holds no batch record " + std::to_string(index));
  }
  return set_.WriteRecord(DataFileId::kHold, index, record.bytes());
}

Result<int64_t> HoldFile::Append(const BatchRecord& record) { return set_.AppendHoldRecord(record.bytes()); }

Status HoldFile::ForEach(const Visitor& visit) const {
  std::vector<uint8_t> block;
  const int64_t count = batch_count();
  // Each block is read with one call. A read shorter than the block means the file ends before the
  // header's batch count, and the pass stops with Corruption.
  for (int64_t first = 0; first < count; first += kHoldBlockRecords) {
    const int64_t n = std::min<int64_t>(kHoldBlockRecords, count - first);
    block.resize(static_cast<size_t>(n) * kHoldBatchRecordSize);
    Result<size_t> read = set_.ReadRecord(DataFileId::kHold, first, block);
    if (!read.ok()) return read.status();
    if (*read != block.size()) return Status::Corruption("Hold.dat is shorter than its batch count");
    for (int64_t k = 0; k < n; ++k) {
      BatchRecord::Bytes bytes;
      std::copy_n(block.begin() + k * kHoldBatchRecordSize, kHoldBatchRecordSize, bytes.begin());
      // A visitor that returns false ends the pass early, and the pass still counts as a success.
      if (!visit(first + k, BatchRecord(bytes))) return Status::Ok();
    }
  }
  return Status::Ok();
}

}  // namespace veltrano::trugo
