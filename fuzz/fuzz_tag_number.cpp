// What a reader's line gives: the digits read as atol reads them, the tag
// number rule and the text tag, for every line kind and tag format.
//
// Input: the reader kind, the tag format, then the line.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz/fuzz_support.h"
#include "handheld/devices/reader_line_assembler.h"
#include "handheld/devices/reader_tag_number.h"
#include "handheld/devices/reader_types.h"

namespace {

// atol's reading with the result clamped to the int32 range.
int32_t ClampedAtol(std::string_view text) {
  const std::string terminated(text.substr(0, text.find('\0')));
  const long long value = std::strtoll(terminated.c_str(), nullptr, 10);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo;
  fuzz::FuzzInput input(data, size);
  constexpr int16_t kLineKinds[] = {kReaderAllflex, kReaderDestron, kReaderPsion};
  const int16_t kind = kLineKinds[input.Byte() % 3];
  const auto format = static_cast<int16_t>(input.Byte() % kTagFormatCount);
  const std::string_view line = fuzz::AsText(input.Rest());

  fuzz::Check(AtolText(line) == ClampedAtol(line), "AtolText differs from atol on \"" + std::string(line) + "\"");
  const LineTag tag = ApplyLineRule(kind, format, line);
  fuzz::Check(tag.text.size() <= static_cast<size_t>(reader_line::kTagTextMax), "text tag longer than its room");
  if (line.size() >= 10) {
    const TagDigits digits = SplitHexTag(line.substr(0, 10));
    fuzz::Check(digits.low >= 0 && digits.low < 100000, "low digits outside 0..99999");
    (void)IsoTagText15(static_cast<int>(HexTagValue(line.substr(0, 3)) & 0xFFFFF), digits);
    (void)IsoTagText12(digits);
  }
  return 0;
}
