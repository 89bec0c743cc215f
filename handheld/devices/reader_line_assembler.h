// The text lines of the Allflex, Destron DTR-1 and PSION AIR200 readers:
// assembling a line byte by byte, and what a finished line gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "handheld/devices/reader_tag_number.h"

namespace veltrano::trugo {

namespace reader_line {
inline constexpr int kAllflexMax = 40;   // 'L' included
inline constexpr int kDestronMax = 18;
inline constexpr int kPsionMax = 20;
inline constexpr int kTagTextMax = 20;   // room of the text tag
inline constexpr char kAllflexStart = 'L';
inline constexpr char kPsionStart = '#';
inline constexpr uint8_t kPsionEnd = 0x10;
}  // namespace reader_line

// Collects one line. A byte that would make the line longer than its kind
// allows drops the line, and every further byte up to that line's end is
// ignored too (start bytes included), so the tail of an over-long line never
// passes for a line of its own. Bytes outside a line are ignored (except
// those that start one). Never holds more than the kind's maximum.
class ReaderLineAssembler {
 public:
  // REQUIRES: kind is kReaderAllflex, kReaderDestron or kReaderPsion.
  explicit ReaderLineAssembler(int16_t kind);

  // Takes one byte; returns the line when this byte ended it.
  std::optional<std::string> Feed(uint8_t byte);

  // Next position in the line, or -1 outside a line (also while the rest of
  // a dropped line is ignored).
  int index() const { return inside_ ? static_cast<int>(line_.size()) : -1; }
  void Reset();

 private:
  void Start(std::optional<char> first);

  int16_t kind_;
  size_t max_;
  bool inside_ = false;
  bool dropping_ = false;  // ignoring the rest of an over-long line
  std::string line_;
};

// What a finished line gives.
struct LineTag {
  TagDigits digits;
  int32_t number = 0;
  std::string text;  // at most 20 characters
};

// The digits are the last five characters and the six before them (read as
// atol reads text); the number follows from them by TagNumberRule with no
// tag letter; the text tag depends on the kind and the format.
LineTag ApplyLineRule(int16_t kind, int16_t tag_format, std::string_view line);

}  // namespace veltrano::trugo
