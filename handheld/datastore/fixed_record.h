// A fixed-size record that keeps all its bytes, with little-endian field
// access by offset. The record codecs build their named fields on it, so
// fields they do not know travel back to the desktop unchanged.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/byte_order.h"

namespace veltrano::trugo {

template <size_t N>
class FixedRecord {
 public:
  using Bytes = std::array<uint8_t, N>;

  const Bytes& bytes() const { return bytes_; }

  // REQUIRES: every field lies within the record.
  int16_t Int16At(int offset) const { return LoadLe16(bytes_.data() + offset); }
  void SetInt16At(int offset, int16_t value) { StoreLe16(bytes_.data() + offset, value); }
  int32_t Int32At(int offset) const { return LoadLe32(bytes_.data() + offset); }
  void SetInt32At(int offset, int32_t value) { StoreLe32(bytes_.data() + offset, value); }
  // A zero-terminated text field of `size` bytes (read never past it; a
  // written text keeps at most size - 1 bytes and its terminator).
  std::string TextAt(int offset, int size) const {
    return LoadFixedText(bytes_.data() + offset, static_cast<size_t>(size));
  }
  void SetTextAt(int offset, int size, std::string_view text) {
    StoreFixedText(bytes_.data() + offset, static_cast<size_t>(size), text);
  }
  // A text field that a text may fill to the brim, with no terminator then
  // (the text transponders): at most `size` bytes, NULs behind the text.
  void SetBrimTextAt(int offset, int size, std::string_view text) {
    const size_t n = std::min(text.size(), static_cast<size_t>(size));
    std::copy_n(text.begin(), n, bytes_.begin() + offset);
    std::fill(bytes_.begin() + offset + static_cast<std::ptrdiff_t>(n), bytes_.begin() + offset + size, 0);
  }

 protected:
  FixedRecord() : bytes_{} {}
  explicit FixedRecord(const Bytes& bytes) : bytes_(bytes) {}
  // REQUIRES: bytes.size() >= N.
  explicit FixedRecord(std::span<const uint8_t> bytes) { std::copy_n(bytes.begin(), N, bytes_.begin()); }

  Bytes bytes_;
};

}  // namespace veltrano::trugo
