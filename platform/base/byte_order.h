// Integers and fixed text fields in stored records and on the wire, read and
// written byte by byte in an explicit byte order, so a layout never depends on
// the host's. `p` points to the first byte of the field; nothing needs to be
// aligned. Plain names are signed (two's complement), the U names unsigned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace veltrano {

// Little-endian: least significant byte first.

inline uint16_t LoadLeU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t LoadLeU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

inline void StoreLeU16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreLeU32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

inline int16_t LoadLe16(const uint8_t* p) { return static_cast<int16_t>(LoadLeU16(p)); }
inline int32_t LoadLe32(const uint8_t* p) { return static_cast<int32_t>(LoadLeU32(p)); }
inline void StoreLe16(uint8_t* p, int16_t value) { StoreLeU16(p, static_cast<uint16_t>(value)); }
inline void StoreLe32(uint8_t* p, int32_t value) { StoreLeU32(p, static_cast<uint32_t>(value)); }

// Big-endian (network order): most significant byte first.

inline uint16_t LoadBeU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

inline uint32_t LoadBeU32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

inline void StoreBeU16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value);
}

inline void StoreBeU32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

inline int16_t LoadBe16(const uint8_t* p) { return static_cast<int16_t>(LoadBeU16(p)); }
inline int32_t LoadBe32(const uint8_t* p) { return static_cast<int32_t>(LoadBeU32(p)); }
inline void StoreBe16(uint8_t* p, int16_t value) { StoreBeU16(p, static_cast<uint16_t>(value)); }
inline void StoreBe32(uint8_t* p, int32_t value) { StoreBeU32(p, static_cast<uint32_t>(value)); }

// Fixed, zero-terminated text fields of `size` bytes.

// The text of a field: its bytes up to the first NUL, never past `size` (a
// field filled to the brim has no terminator).
inline std::string_view FixedTextView(const char* field, size_t size) {
  if (size == 0) return {};  // an empty field may have no data
  const void* nul = std::memchr(field, 0, size);
  return std::string_view(field, nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : size);
}

inline std::string_view FixedTextView(const uint8_t* field, size_t size) {
  return FixedTextView(reinterpret_cast<const char*>(field), size);
}

inline std::string LoadFixedText(const char* field, size_t size) { return std::string(FixedTextView(field, size)); }

inline std::string LoadFixedText(const uint8_t* field, size_t size) { return std::string(FixedTextView(field, size)); }

inline std::string LoadFixedText(std::span<const uint8_t> field) { return LoadFixedText(field.data(), field.size()); }

// Writes `text` into a field: at most size - 1 bytes, then NULs to the end
// of the field, so the field always holds its terminator. Returns the number
// of bytes of `text` written. A field of size 0 is left alone.
inline size_t StoreFixedText(char* field, size_t size, std::string_view text) {
  if (size == 0) return 0;
  const size_t length = text.size() < size - 1 ? text.size() : size - 1;
  if (length > 0) std::memcpy(field, text.data(), length);  // an empty view may have no data
  std::memset(field + length, 0, size - length);
  return length;
}

inline size_t StoreFixedText(uint8_t* field, size_t size, std::string_view text) {
  return StoreFixedText(reinterpret_cast<char*>(field), size, text);
}

}  // namespace veltrano
