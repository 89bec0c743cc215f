// Turning a tag's digits into the numbers stored with the animals. The rule
// is part of the stored data's meaning: the herd's tag numbers were made by
// it, so it is applied exactly, odd corners included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrano::trugo {

// A tag's digits split into the last five decimal digits (low) and the
// digits before them (high).
struct TagDigits {
  int32_t high = 0;
  int32_t low = 0;
  bool operator==(const TagDigits&) const = default;
};

// The value of one character of a hexadecimal tag text: below 'A' it counts
// as c - '0', anything else as c - 'A' + 10 (the readers send upper case).
int HexDigitValue(char c);

// The number N that the characters of `hex` form, most significant first.
uint64_t HexTagValue(std::string_view hex);

// N div 100000 and N mod 100000, where N is the value of the ten hexadecimal
// characters of a tag's national identity. High is not reduced here.
TagDigits SplitHexTag(std::string_view ten_hex_chars);

// The value of a text read as the C library's atol reads it: leading blanks,
// an optional sign, then digits up to the first other character. Never reads
// outside `text`; values beyond the int32 range are clamped.
int32_t AtolText(std::string_view text);

// The tag number of a tag with the given digits. `letter` is the tag letter
// the reader sent with the tag, or 0 where the reader sends none. For the
// hexadecimal tags the caller first reduces high modulo 1,000,000.
int32_t TagNumberRule(int16_t tag_format, int32_t high, int32_t low, char letter);

// The 15-digit text of an ISO animal tag: country code, then the national
// identity as seven and five digits ("208" + "1234567" + "89012").
std::string IsoTagText15(int country, TagDigits digits);
// The 12-digit text: the national identity without leading zeros.
std::string IsoTagText12(TagDigits digits);

}  // namespace veltrano::trugo
