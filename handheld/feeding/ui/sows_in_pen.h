// The sows standing in one DM5020 pen, as the sows-in-pen list shows them:
// the sows' records of "SoData.dat" in file order, at most 99.
#pragma once

#include <string>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/feeding/common/record_files.h"

namespace veltrano::trugo {

inline constexpr int kMaxSowsInPen = 99;

struct SowInPen {
  int table_index = -1;  // in the SowTable
  std::string number;    // the sow-number text of her SowRecord (8-bit)
};

// Record n of "SoData.dat" belongs to the sow whose record number is n + 1;
// a record that cannot be read whole counts as pen -1.
std::vector<SowInPen> SowsInPen(RecordFiles& records, const SowTable& sows, int sow_count, int pen);

}  // namespace veltrano::trugo
