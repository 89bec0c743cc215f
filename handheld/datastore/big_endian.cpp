#include "handheld/datastore/big_endian.h"

#include <bit>

namespace veltrano::trugo {

int16_t GetBigEndian16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1]));
}

void PutBigEndian16(uint8_t* p, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

int32_t GetBigEndian32(const uint8_t* p) {
  return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                              (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]));
}

void PutBigEndian32(uint8_t* p, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

float GetBigEndianFloat(const uint8_t* p) { return std::bit_cast<float>(GetBigEndian32(p)); }

void PutBigEndianFloat(uint8_t* p, float value) { PutBigEndian32(p, std::bit_cast<int32_t>(value)); }

}  // namespace veltrano::trugo
