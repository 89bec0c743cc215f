/*
 * Lists the sows whose "SoData.dat" record names a given pen, mapping each record to a SowTable
 * entry through the record number. A closed file gives an empty list, and the scan stops after
 * kMaxSowsInPen matches.
 */
#include "handheld/feeding/ui/sows_in_pen.h"

#include <unordered_map>

#include "platform/base/byte_order.h"

namespace veltrano::trugo {

namespace {
constexpr int kSoDataRecordSize = 24;
constexpr int kSoDataPen = 10;
}  // namespace

std::vector<SowInPen> SowsInPen(RecordFiles& records, const SowTable& sows, int sow_count, int pen) {
  std::vector<SowInPen> listed;
  if (!records.IsOpen(DataFileId::kSoData)) return listed;
  std::unordered_map<int, int> by_file_number;
  for (int k = 0; k < sows.size(); ++k) by_file_number.emplace(sows.at(k).file_number(), k);
  uint8_t record[kSoDataRecordSize];
  // Example: record 4 is looked up as file number 5; a record with no SowTable entry is skipped
  // and does not count toward the limit.
  for (int n = 0; n < sow_count && static_cast<int>(listed.size()) < kMaxSowsInPen; ++n) {
    Result<size_t> read = records.ReadRecord(DataFileId::kSoData, n, record);
    const int sow_pen = read.ok() && *read == sizeof record ? LoadLe16(record + kSoDataPen) : -1;
    if (sow_pen != pen) continue;
    const auto found = by_file_number.find(n + 1);
    if (found == by_file_number.end()) continue;
    listed.push_back({found->second, std::string(sows.at(found->second).number())});
  }
  return listed;
}

}  // namespace veltrano::trugo
