/*
 * Converts between six single-byte code pages and UTF-8 through tables built once per code page by
 * asking iconv about each upper byte. ToUtf8 passes bytes below 0x80 straight through and looks up
 * the rest, writing U+FFFD where a byte has no mapping. FromUtf8 decodes UTF-8 one code point at a
 * time and maps each back through the reverse table, writing '?' for malformed input or a
 * character the page lacks. Convert chains the two, and the field helpers copy raw bytes into and
 * out of fixed-size fields without converting them.
 */
#include "platform/codepage/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/base/byte_order.h"

namespace veltrano::codepage {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Any value outside the enum falls back to CP1252, as TableFor does.
const char* IconvName(CodePage cp) {
  switch (cp) {
    case CodePage::kCp1250: return "CP1250";
    case CodePage::kCp1251: return "CP1251";
    case CodePage::kCp1252: return "CP1252";
    case CodePage::kCp1253: return "CP1253";
    case CodePage::kCp850: return "CP850";
    case CodePage::kCp865: return "CP865";
  }
  return "CP1252";
}

// The code page's upper half, both ways. Every code page here is ASCII in
// its lower half and one byte per character, so a table built once by
// asking iconv about each byte converts everything: an undefined byte stays
// undefined on its own and the rest still converts.
struct Table {
  std::array<std::string, 128> upper;          // UTF-8 of bytes 0x80-0xFF; empty when undefined
  std::unordered_map<char32_t, char> reverse;  // code point -> byte
};

// Decodes iconv's UTF-8 output for one byte, with the length choosing how many payload bits each
// byte gives. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
char32_t DecodeOne(const std::string& utf8) {
  auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i])); };
  switch (utf8.size()) {
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    case 4: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    default: return byte(0);
  }
}

Table BuildTable(CodePage cp) {
  Table table;
  iconv_t converter = iconv_open("UTF-8", IconvName(cp));
  if (converter == reinterpret_cast<iconv_t>(-1)) return table;  // every upper byte reads as undefined
  for (int value = 0x80; value <= 0xFF; ++value) {
    char in = static_cast<char>(value);
    char out[8];
    char* in_pointer = &in;
    size_t in_left = 1;
    char* out_pointer = out;
    size_t out_left = sizeof out;
    // The conversion state is reset before each byte, so a byte iconv rejected cannot affect the
    // next one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // A byte iconv rejects keeps an empty upper entry and gets no reverse entry.
    if (iconv(converter, &in_pointer, &in_left, &out_pointer, &out_left) == static_cast<size_t>(-1)) continue;
    std::string utf8(out, static_cast<size_t>(out_pointer - out));
    table.upper[static_cast<size_t>(value - 0x80)] = utf8;
    // emplace keeps the first byte stored for a code point. If two bytes map to the same
    // character, FromUtf8 writes the lower one.
    table.reverse.emplace(DecodeOne(utf8), in);
  }
  iconv_close(converter);
  return table;
}

const Table& TableFor(CodePage cp) {
  // Function-local statics are built once and safely across threads.
  switch (cp) {
    case CodePage::kCp1250: { static const Table t = BuildTable(cp); return t; }
    case CodePage::kCp1251: { static const Table t = BuildTable(cp); return t; }
    case CodePage::kCp1253: { static const Table t = BuildTable(cp); return t; }
    case CodePage::kCp850: { static const Table t = BuildTable(cp); return t; }
    case CodePage::kCp865: { static const Table t = BuildTable(cp); return t; }
    // CP1252 and any value outside the enum share the static after the switch.
    case CodePage::kCp1252: break;
  }
  static const Table t = BuildTable(CodePage::kCp1252);
  return t;
}

// Decodes one UTF-8 sequence at `text[*pos]`, advancing `pos`; nullopt (and
// one byte skipped) for a malformed, overlong or surrogate sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t* pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(*pos);
  size_t length;
  char32_t value;
  char32_t minimum;
  // The lead byte's high bits give the sequence length and its smallest allowed value. For
  // example, E2 82 AC gives 0x2, then 0x82, then 0x20AC, which is above the minimum of 0x800.
  if (lead < 0x80) {
    ++*pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++*pos;
    return std::nullopt;
  }
  // A sequence cut short by the end of the text consumes only its lead byte, and decoding resumes
  // at the next byte.
  if (*pos + length > text.size()) {
    ++*pos;
    return std::nullopt;
  }
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = byte(*pos + i);
    // Only the lead byte is skipped, so this non-continuation byte is read again as the start of
    // its own sequence.
    if ((next & 0xC0) != 0x80) {
      ++*pos;
      return std::nullopt;
    }
    value = (value << 6) | (next & 0x3F);
  }
  // Rejects overlong forms, values past U+10FFFF and surrogates. For example, C0 80 decodes to 0,
  // which is below the minimum of 0x80.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++*pos;
    return std::nullopt;
  }
  *pos += length;
  return value;
}

}  // namespace

std::string ToUtf8(std::string_view bytes, CodePage cp) {
  const Table& table = TableFor(cp);
  std::string utf8;
  // Each input byte yields at least one UTF-8 byte, so the input size is a lower bound on the
  // output size.
  utf8.reserve(bytes.size());
  for (char c : bytes) {
    auto value = static_cast<unsigned char>(c);
    if (value < 0x80) {
      utf8.push_back(c);
    } else {
      // An upper byte indexes the table at value - 0x80; for example, 0xE9 uses entry 0x69.
      const std::string& mapped = table.upper[value - 0x80];
      utf8 += mapped.empty() ? kReplacement : mapped;
    }
  }
  return utf8;
}

std::string FromUtf8(std::string_view utf8, CodePage cp) {
  const Table& table = TableFor(cp);
  std::string bytes;
  // Each code point yields one output byte and uses at least one input byte, so the UTF-8 size is
  // an upper bound on the output size.
  bytes.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    std::optional<char32_t> value = NextCodePoint(utf8, &pos);
    if (!value) {
      // Each rejected byte gives its own '?', so a broken sequence of several bytes can yield
      // several '?'.
      bytes.push_back('?');
    } else if (*value < 0x80) {
      bytes.push_back(static_cast<char>(*value));
    } else {
      auto found = table.reverse.find(*value);
      bytes.push_back(found == table.reverse.end() ? '?' : found->second);
    }
  }
  return bytes;
}

std::string Convert(std::string_view bytes, CodePage from, CodePage to) {
  // With the same page on both sides, the bytes come back unchanged, so undefined bytes keep their
  // values instead of becoming '?'.
  if (from == to) return std::string(bytes);
  // An undefined source byte passes through as U+FFFD, which FromUtf8 writes as '?' when the
  // target's reverse table has no entry for it.
  return FromUtf8(ToUtf8(bytes, from), to);
}

std::string FieldText(const char* field, size_t size) { return LoadFixedText(field, size); }

size_t CopyToField(std::string_view bytes, char* field, size_t size) { return StoreFixedText(field, size, bytes); }

// No terminator is written. For example, "abc" into 5 bytes gives a b c and two blanks and returns
// 3, while longer text is cut at `size`.
size_t CopyToBlankPaddedField(std::string_view bytes, char* field, size_t size) {
  size_t count = std::min(bytes.size(), size);
  std::memcpy(field, bytes.data(), count);
  std::memset(field + count, ' ', size - count);
  return count;
}

}  // namespace veltrano::codepage
