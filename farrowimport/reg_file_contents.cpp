/*
 * Reads the record count and the records of a file open in the slot table; each call sets
 * data_length to the buffer size first and checks last_status after.
 */
#include "farrowimport/reg_file_contents.h"

#include <array>
#include <string>

#include "platform/base/byte_order.h"
#include "platform/recordmanager/file_spec.h"

namespace veltrano::brovik {
namespace rm = recordmanager;

namespace {

// The longest record the record manager keeps.
constexpr uint32_t kMaxRecordLength = 0xFFFF;

Status Failed(const char* what, int16_t status) {
  return Status::IoError(std::string(what) + " failed with status " + std::to_string(status));
}

}  // namespace

Result<uint32_t> RecordCountOf(TFileSlotTable& slots, int slot) {
  std::array<uint8_t, rm::kFileSpecSize> spec{};
  std::array<uint8_t, rm::kExtensionNameSize> extension_name{};
  slots.data_length = rm::kFileSpecSize;
  slots.BtrStat(slot, spec.data(), extension_name.data());
  if (slots.last_status != rm::kStatusOk) return Failed("reading the number of records", slots.last_status);
  // The count is a little-endian 32-bit field inside the file's specification block.
  return LoadLeU32(spec.data() + rm::spec_layout::kRecordCount);
}

Result<std::vector<RecordBytes>> RecordsFrom(TFileSlotTable& slots, int slot, uint32_t first) {
  std::vector<RecordBytes> records;
  std::vector<uint8_t> buffer(kMaxRecordLength);
  for (uint32_t index = 0;; ++index) {
    slots.data_length = kMaxRecordLength;
    // True on the first step only. Records before `first` are still read and dropped, so first = 3
    // on a 5-record file keeps the 4th and 5th.
    slots.BtrStep(slot, index == 0, buffer.data());
    if (slots.last_status == rm::kStatusEndOfFile) return records;
    if (slots.last_status != rm::kStatusOk) return Failed("reading the records", slots.last_status);
    // After the step, data_length holds the length of the record just read.
    if (index >= first) records.emplace_back(buffer.begin(), buffer.begin() + slots.data_length);
  }
}

}  // namespace veltrano::brovik
