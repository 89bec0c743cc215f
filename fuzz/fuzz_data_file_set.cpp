// Opening the handheld's data-file set from whatever files the desktop (or a
// damaged card) left in the data folder, then what the screens do first with
// an open set: read records, visit cells and the sow table, and append.
//
// Input: the files of the set (fuzz/data_file_set_input.h).
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/data_file_set_input.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_prompts.h"
#include "handheld/datastore/data_file_set.h"
#include "handheld/feeding/common/record_files.h"
#include "handheld/feeding/stations/visit_cell.h"

namespace veltrano::trugo {
namespace {

void ReadFirstAndLastRecord(DataFileSet& set, DataFileId id) {
  const DataFileHeader& header = set.header(id);
  std::vector<uint8_t> record(static_cast<size_t>(set.RecordSize(id)));
  (void)set.ReadRecord(id, 0, record);
  const int64_t last = int64_t{header.base_count} + header.added_count - 1;
  if (last > 0) (void)set.ReadRecord(id, last, record);
}

void CheckEverySowFound(DataFileSet& set) {
  SowTable& sows = set.sow_table();
  for (int i = 0; i < sows.size(); ++i) {
    const std::string number(sows.at(i).number());
    const int found = sows.FindSowIndex(number);
    fuzz::Check(sows.SowFound() && sows.at(found).number() == number, "sow " + number + " is not found");
  }
}

void AppendAndCheck(DataFileSet& set, DataFileId id) {
  if (!set.is_open(id)) return;
  const DataFileHeader before = set.header(id);
  const std::vector<uint8_t> record(static_cast<size_t>(set.RecordSize(id)), 0);
  const Result<int64_t> index = set.AppendRecord(id, record);
  if (!index.ok()) return;
  fuzz::Check(*index == int64_t{before.base_count} + before.added_count, "a record was appended at the wrong index");
  fuzz::Check(set.header(id).added_count == before.added_count + int64_t{1}, "the added count did not grow by one");
}

}  // namespace
}  // namespace veltrano::trugo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo;
  fuzz::FuzzInput input(data, size);
  const DeviceRoot root = fuzz::WriteDataFileSet(input);

  fuzz::QuietPrompts prompts;
  DataFileSet set(root, PosixFileSystem(), prompts);
  if (!set.OpenDataFiles()) return 0;
  DataFileRecords records(set);
  for (const DataFileSpec& spec : DataFileTable()) {
    if (!set.is_open(spec.id)) continue;
    if (spec.id == DataFileId::kBesog || spec.id == DataFileId::kPBesog) {
      (void)ReadVisitCells(records, spec.id, 0);
    } else {
      ReadFirstAndLastRecord(set, spec.id);
    }
  }
  CheckEverySowFound(set);
  AppendAndCheck(set, DataFileId::kHaen);
  AppendAndCheck(set, DataFileId::kUngdyr);
  set.CloseDataFiles();
  return 0;
}
