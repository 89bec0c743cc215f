// The controller's device table (message 20): a signed 16-bit count and ten
// 48-byte device records, 482 bytes in all. The link reads three fields of a
// record and keeps the rest as received.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrano::feedlink {

inline constexpr size_t kDeviceRecordSize = 48;
inline constexpr size_t kDeviceKeySize = 16;          // offset 0
inline constexpr size_t kDeviceNumberOffset = 42;     // unsigned 8-bit
inline constexpr size_t kDeviceTypeOffset = 45;       // unsigned 16-bit little-endian
inline constexpr size_t kMaxDevices = 10;
inline constexpr size_t kDeviceTableSize = 2 + kMaxDevices * kDeviceRecordSize;  // 482
inline constexpr uint16_t kFallbackDeviceType = 560;

struct TDeviceRecord {
  std::array<uint8_t, kDeviceRecordSize> bytes{};

  uint8_t device_number() const { return bytes[kDeviceNumberOffset]; }
  uint16_t type_code() const;
  // The 16-byte key sent back to select this device.
  std::vector<uint8_t> key() const { return {bytes.begin(), bytes.begin() + kDeviceKeySize}; }
};

struct TDeviceTable {
  int16_t count = 0;
  std::array<TDeviceRecord, kMaxDevices> records{};

  // The table from a message 20 payload (its first 482 bytes). Only records
  // that arrived whole count: the count is limited to 0..10 and to the
  // records the payload holds.
  static TDeviceTable FromPayload(const std::vector<uint8_t>& payload);

  // The first of the first `count` records whose device number is n; else
  // the first of type 560; else none. n outside 0..255 matches no number.
  const TDeviceRecord* FindForSelection(int16_t n) const;
};

}  // namespace veltrano::feedlink
