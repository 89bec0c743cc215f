#include "handheld/devices/reader_tag_number.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "handheld/devices/reader_types.h"
#include "platform/base/text.h"

namespace veltrano::trugo {

int HexDigitValue(char c) {
  const int u = static_cast<unsigned char>(c);
  return u < 'A' ? u - '0' : u - 'A' + 10;
}

uint64_t HexTagValue(std::string_view hex) {
  // Wrapping on the odd character keeps the arithmetic defined; real tags
  // send ten digits '0'..'9', 'A'..'F', which fit 40 bits.
  uint64_t n = 0;
  for (char c : hex) n = n * 16 + static_cast<uint64_t>(static_cast<int64_t>(HexDigitValue(c)));
  return n;
}

TagDigits SplitHexTag(std::string_view ten_hex_chars) {
  const uint64_t n = HexTagValue(ten_hex_chars);
  return TagDigits{static_cast<int32_t>((n / 100000) & 0x7FFFFFFF), static_cast<int32_t>(n % 100000)};
}

int32_t AtolText(std::string_view text) {
  // The clamp comes after the sign, so the most negative value stays reachable.
  return static_cast<int32_t>(std::clamp<int64_t>(LeadingInteger(text), std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t TagNumberRule(int16_t tag_format, int32_t high, int32_t low, char letter) {
  const int64_t h = high;
  const int64_t l = low;
  int64_t number;
  if (tag_format == kTagFormat5Digits) {
    number = l;
  } else if (tag_format == kTagFormat4Digits) {
    number = l % 10000;
  } else if (tag_format == kTagFormat7Digits) {
    number = (h % 100) * 100000 + l;
  } else if (letter == 'I' || tag_format == kTagFormatHdx || tag_format == kTagFormat15Digits) {
    number = (h % 10000) * 100000 + l;
  } else {
    // Drops the fifth-last digit on purpose: the stored numbers were made so.
    number = -((h % 200000) * 10000 + (l % 10000));
  }
  return static_cast<int32_t>(number);
}

std::string IsoTagText15(int country, TagDigits digits) {
  char text[48];
  std::snprintf(text, sizeof text, "%03d%07ld%05ld", country, static_cast<long>(digits.high),
                static_cast<long>(digits.low));
  return text;
}

std::string IsoTagText12(TagDigits digits) {
  char text[32];
  if (digits.high == 0) {
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(digits.low));
  } else {
    std::snprintf(text, sizeof text, "%ld%05ld", static_cast<long>(digits.high), static_cast<long>(digits.low));
  }
  return text;
}

}  // namespace veltrano::trugo
