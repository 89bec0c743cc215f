/*
 * Decodes a device table from a message payload and looks up the device for a selection.
 * FromPayload reads a little-endian 16-bit count, copies the whole fixed-size records after it,
 * and clamps the count to the records present. FindForSelection searches only that many records.
 */
#include "feedlink/device_table.h"

#include <algorithm>

#include "feedlink/ipcc_msg.h"
#include "platform/base/byte_order.h"

namespace veltrano::feedlink {

uint16_t TDeviceRecord::type_code() const { return LoadLeU16(bytes.data() + kDeviceTypeOffset); }

TDeviceTable TDeviceTable::FromPayload(const std::vector<uint8_t>& payload) {
  TDeviceTable table;
  // Fewer than 2 bytes hold no count, so the default table is returned.
  if (payload.size() < 2) return table;
  const size_t used = std::min(payload.size(), kDeviceTableSize);
  // Bytes past kDeviceTableSize are ignored, and a trailing partial record is dropped.
  const size_t whole_records = (used - 2) / kDeviceRecordSize;
  for (size_t i = 0; i < whole_records; ++i) {
    std::copy_n(payload.begin() + 2 + i * kDeviceRecordSize, kDeviceRecordSize, table.records[i].bytes.begin());
  }
  const int16_t announced = LoadLe16(payload.data());
  // Example: 2.5 records' worth of bytes gives whole_records 2, so an announced 5 becomes 2 and -3
  // becomes 0.
  table.count = static_cast<int16_t>(std::clamp<int>(announced, 0, static_cast<int>(whole_records)));
  return table;
}

const TDeviceRecord* TDeviceTable::FindForSelection(int16_t n) const {
  const int searched = std::clamp<int>(count, 0, static_cast<int>(kMaxDevices));
  for (int i = 0; i < searched; ++i) {
    // A number outside 0 to 255 never matches, so that selection goes straight to the fallback
    // pass.
    if (n >= 0 && n <= 255 && records[i].device_number() == n) return &records[i];
  }
  // With no number match, the first record of type kFallbackDeviceType is used; if there is none,
  // the result is null.
  for (int i = 0; i < searched; ++i) {
    if (records[i].type_code() == kFallbackDeviceType) return &records[i];
  }
  return nullptr;
}

}  // namespace veltrano::feedlink
