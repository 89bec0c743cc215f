// The 12-byte header at the start of every data file: three little-endian
// int32 words. Record n of a file lies at 12 + n * record size.
#pragma once

#include <array>
#include <cstdint>

namespace veltrano::trugo {

inline constexpr int kDataFileHeaderSize = 12;
inline constexpr int kBaseCountOffset = 0;
inline constexpr int kAddedCountOffset = 4;
inline constexpr int kGenerationOffset = 8;

struct DataFileHeader {
  int32_t base_count = 0;   // records written by the desktop (or another value, per file)
  int32_t added_count = 0;  // records appended on the handheld (or another value, per file)
  int32_t generation = 0;   // generation of the set

  bool operator==(const DataFileHeader&) const = default;
};

DataFileHeader DecodeDataFileHeader(const uint8_t* bytes);
std::array<uint8_t, kDataFileHeaderSize> EncodeDataFileHeader(const DataFileHeader& header);

}  // namespace veltrano::trugo
