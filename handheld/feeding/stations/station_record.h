// One per-sow (or per-gilt) feeding-station record, kept whole so that the
// bytes the handheld does not know travel back unchanged. Fields are read and
// written little-endian through the layout tables; every edit clamps to the
// field's range and sets the field's change bit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "handheld/feeding/common/record_files.h"
#include "handheld/feeding/stations/station_layouts.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

class StationRecord {
 public:
  // The record a sow without one shows: "Trans.dat" in-station -1, DM5020 pen
  // -1, Funki pen 255, 255, Big Dutchman bytes 5, 11 and 12 = 1, else zeros.
  explicit StationRecord(StationSystem system);
  // REQUIRES: bytes.size() == LayoutOf(system).size.
  static StationRecord FromBytes(StationSystem system, std::span<const uint8_t> bytes);

  StationSystem system() const { return system_; }
  const StationLayout& layout() const { return LayoutOf(system_); }
  std::span<const uint8_t> bytes() const { return bytes_; }

  uint32_t change_bits() const;
  void set_change_bits(uint32_t bits);
  void MarkChanged(uint32_t bits) { set_change_bits(change_bits() | bits); }

  // Numbered fields (0 for an unknown number). Float fields read truncated
  // by Get; use GetFloat for them.
  int32_t Get(int number) const;
  float GetFloat(int number) const;
  // Stores `value` clamped to the field's range and sets the field's change
  // bit. Switching the Trans "Sy." on clears "U" as well.
  // REQUIRES: FindField(system(), number) != nullptr.
  void Set(int number, int32_t value);
  // Float fields ("FEs"): negative values become 0.
  void SetFloat(int number, float value);

  // Raw access at an offset, with no clamping and no change bit (for the
  // pen operations and the fields without a number).
  int32_t GetAt(int offset, FieldType type) const;
  float GetFloatAt(int offset) const;
  void SetAt(int offset, FieldType type, int32_t value);
  void SetFloatAt(int offset, float value);

 private:
  StationRecord(StationSystem system, std::vector<uint8_t> bytes) : system_(system), bytes_(std::move(bytes)) {}

  StationSystem system_;
  std::vector<uint8_t> bytes_;
};

// The record at `index` (sows: SowRecord number - 1; gilts: their position
// in the gilt file). A record the file does not hold whole reads as the
// blank record of StationRecord(system).
Result<StationRecord> ReadStationRecord(RecordFiles& files, StationSystem system, int64_t index);
Status WriteStationRecord(RecordFiles& files, const StationRecord& record, int64_t index);

}  // namespace veltrano::trugo
