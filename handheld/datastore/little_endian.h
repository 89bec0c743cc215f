// Little-endian field access for the data files: every record field is read
// and written byte by byte, so records never depend on the host's layout.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace veltrano::trugo {

inline int16_t LoadLe16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

inline int32_t LoadLe32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

inline void StoreLe16(uint8_t* p, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void StoreLe32(uint8_t* p, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The text of a fixed, zero-terminated field: its bytes up to the first zero,
// never past `size` (a field filled to the brim has no terminator).
inline std::string LoadFixedText(const uint8_t* field, size_t size) {
  const void* nul = std::memchr(field, 0, size);
  const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - field) : size;
  return std::string(reinterpret_cast<const char*>(field), length);
}

// Writes `text` into a fixed field of `size` bytes: at most size - 1 bytes and
// a terminating zero; the rest of the field is zero-filled.
inline void StoreFixedText(uint8_t* field, size_t size, std::string_view text) {
  if (size == 0) return;
  const size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, size - length);
}

}  // namespace veltrano::trugo
