// What a registration file holds, read through the slot table: its number
// of records and its records from a given one on. The import uses them to
// tell whether an interrupted batch reached a file.
#pragma once

#include <cstdint>
#include <vector>

#include "farrowimport/file_slot_table.h"
#include "farrowimport/registration_records.h"
#include "platform/base/status.h"

namespace veltrano::brovik {

// The number of records of the file open in `slot`.
Result<uint32_t> RecordCountOf(TFileSlotTable& slots, int slot);

// The records of the file open in `slot` from record `first` (0 the first)
// to the end, in insertion order.
Result<std::vector<RecordBytes>> RecordsFrom(TFileSlotTable& slots, int slot, uint32_t first);

}  // namespace veltrano::brovik
