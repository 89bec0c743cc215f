/*
 * Text conversions for the data store: a length-prefixed code page 865 text is mapped and copied
 * into a terminated buffer, blanks are trimmed in place, line breaks are flattened, decimals are
 * read with a fixed decimal point, and message formats get a text in place of their first number.
 * Each function stands alone; only the decimal reading uses the cached C locale.
 */
#include "handheld/datastore/text_helpers.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace veltrano::trugo {
namespace {

// Only these ten bytes change; any other byte, ASCII or not, is returned as it came.
uint8_t OemToAnsi(uint8_t c) {
  switch (c) {
    case 0x84: return 0xE4;  // ä
    case 0x86: return 0xE5;  // å
    case 0x8E: return 0xC4;  // Ä
    case 0x8F: return 0xC5;  // Å
    case 0x91: return 0xE6;  // æ
    case 0x92: return 0xC6;  // Æ
    case 0x94: return 0xF6;  // ö
    case 0x99: return 0xD6;  // Ö
    case 0x9B: return 0xF8;  // ø
    case 0x9D: return 0xD8;  // Ø
    default: return c;
  }
}

locale_t CLocale() {
  // Created once on first use and kept for the program's life, so every ParseDecimal call reuses
  // the same locale.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

constexpr size_t kTextFormatRoom = 103;

}  // namespace

size_t CopyOemText(std::span<char> destination, std::span<uint8_t> source) {
  if (source.empty()) {
    destination[0] = '\0';
    return 0;
  }
  // Example: {200, 'a', 'b', 'c'} claims 200 characters but holds 3, so n becomes 3; a 3-byte
  // destination then takes 2 of them.
  size_t n = source[0];
  if (n > source.size() - 1) n = source.size() - 1;
  // The mapping changes source even for characters the destination has no room for.
  for (size_t i = 1; i <= n; ++i) source[i] = OemToAnsi(source[i]);
  if (n + 1 < source.size()) source[n + 1] = 0;
  const size_t copied = n < destination.size() - 1 ? n : destination.size() - 1;
  std::memcpy(destination.data(), source.data() + 1, copied);
  destination[copied] = '\0';
  return copied;
}

void TrimSpaces(char* text) {
  size_t start = 0;
  while (text[start] == ' ') ++start;
  const size_t total = start + std::strlen(text + start);
  size_t end = total;
  while (end > start && text[end - 1] == ' ') --end;
  const size_t length = end - start;
  std::memmove(text, text + start, length);
  // Example: "  ab " gives start 2, total 5, end 4; "ab" moves to the front and the other three
  // bytes become zeros.
  std::memset(text + length, 0, total - length);  // the blanks become zeros
}

void TrimSpaces(std::string& text) {
  TrimSpaces(text.data());
  // The char overload works on the string's own buffer, so the size is taken again from the first
  // zero.
  text.resize(std::strlen(text.c_str()));
}

std::string OnOneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return line;
}

double ParseDecimal(std::string_view text) {
  std::string copy(text);
  if (const size_t comma = copy.find(','); comma != std::string::npos) copy[comma] = '.';
  // The "C" locale keeps the point as decimal separator whatever the process locale is; "1,2,3"
  // becomes "1.2,3" and reads as 1.2.
  return strtod_l(copy.c_str(), nullptr, CLocale());
}

std::string MakeTextFormat(std::string_view format) {
  // Truncation comes first; "%s " has the same length as "%ld", so the result never exceeds 103
  // characters.
  std::string out(format.substr(0, kTextFormatRoom));
  if (const size_t at = out.find("%ld"); at != std::string::npos) out.replace(at, 3, "%s ");
  return out;
}

}  // namespace veltrano::trugo
