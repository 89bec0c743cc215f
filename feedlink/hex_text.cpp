/*
 * Converts between bytes and hexadecimal text with two digits per byte. DigitValue serves only
 * HexToBytes, which checks the length first and then decodes pair by pair, stopping at the first
 * bad pair.
 */
#include "feedlink/hex_text.h"

namespace veltrano::feedlink {
namespace {

// -1 marks any character outside 0-9, A-F and a-f, including spaces and signs.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string BytesToHex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    // The high nibble picks the first digit: 0xAB gives kDigits[10] = 'A', then kDigits[11] = 'B'.
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

Result<std::vector<uint8_t>> HexToBytes(std::string_view text, size_t count) {
  // Halving rounds down, so an odd leftover character never completes a byte: 5 characters for
  // count 3 give 2 < 3 and are refused.
  if (text.size() / 2 < count) {
    return Status::InvalidArgument("the text holds " + std::to_string(text.size()) + " characters, " +
                                   std::to_string(count * 2) + " are needed");
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const int high = DigitValue(text[2 * i]);
    const int low = DigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      // Positions are counted from 1: a bad second pair (i = 1) names characters 3 and 4.
      return Status::InvalidArgument("characters " + std::to_string(2 * i + 1) + " and " + std::to_string(2 * i + 2) +
                                     " are not hexadecimal");
    }
    // "ab" gives 10 << 4 | 11 = 0xAB.
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}

}  // namespace veltrano::feedlink
