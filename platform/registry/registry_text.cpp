/*
 * Turns registry-export text into a list of RegistryLine records and builds key and value lines
 * for writing. ParseRegistryText splits the text into physical lines, sorts each one (blank,
 * comment, version, key or value), tracks the key that values belong to, and joins a hex value's
 * continuation lines into one record. Parse problems are stored on the line as kBadLine or kBadKey
 * with a message instead of stopping the parse. Every physical line goes into exactly one record's
 * raw bytes, so JoinRegistryText rebuilds the input byte for byte. The formatters and Escape write
 * text that ReadQuoted and ReadData read back.
 */
#include "platform/registry/registry_text.h"

#include <cctype>
#include <cstdio>

#include "platform/base/text.h"

namespace veltrano::registry {
namespace {

// ASCII case-insensitive comparison; the cast to unsigned char keeps bytes of 0x80 and above valid
// for tolower.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// Returns -1 for any character that is not a hexadecimal digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at `text[*pos]` (which is '"') with the escapes \\ and
// \"; leaves `pos` behind the closing quote. nullopt when it is not closed or
// holds another escape.
std::optional<std::string> ReadQuoted(std::string_view text, size_t* pos, std::string* error) {
  std::string result;
  for (size_t i = *pos + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      *pos = i + 1;
      return result;
    }
    if (c == '\\') {
      if (i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
        result.push_back(text[++i]);
        continue;
      }
      *error = "a backslash must be written \\\\ inside quotes";
      return std::nullopt;
    }
    // Every other byte, 8-bit bytes included, is copied unchanged.
    result.push_back(c);
  }
  *error = "missing closing quote";
  return std::nullopt;
}

// The data form is chosen by its start: a quote means text, then dword: and hex: compared
// case-insensitively; anything else gets an error message that says why.
std::optional<RegistryValue> ReadData(std::string_view data, std::string* error) {
  if (!data.empty() && data.front() == '"') {
    size_t pos = 0;
    std::optional<std::string> text = ReadQuoted(data, &pos, error);
    if (!text) return std::nullopt;
    // Blanks may follow the closing quote; anything else makes the line bad.
    if (!TrimBlanks(data.substr(pos)).empty()) {
      *error = "text after the closing quote";
      return std::nullopt;
    }
    return RegistryValue::String(std::move(*text));
  }
  if (StartsWithNoCase(data, "dword:")) {
    std::string_view digits = data.substr(6);
    uint32_t value = 0;
    // At most 8 digits, so the value fits in 32 bits: "00003039" gives 12345. A bad digit counts
    // as 0 in the sum but marks the whole value as bad.
    bool good = !digits.empty() && digits.size() <= 8;
    for (char c : digits) {
      int digit = HexDigit(c);
      if (digit < 0) good = false;
      value = value * 16 + static_cast<uint32_t>(digit < 0 ? 0 : digit);
    }
    if (!good) {
      *error = "dword: needs 1 to 8 hexadecimal digits";
      return std::nullopt;
    }
    return RegistryValue::Dword(value);
  }
  if (StartsWithNoCase(data, "hex:")) {
    std::vector<uint8_t> bytes;
    std::string_view rest = data.substr(4);
    // "hex:" followed by nothing or by blanks is an empty binary value.
    if (TrimBlanks(rest).empty()) return RegistryValue::Binary({});
    while (true) {
      size_t comma = rest.find(',');
      std::string_view token = TrimBlanks(rest.substr(0, comma));
      // A one-digit token reads as its low digit with high 0 ("7" gives 0x07); a two-digit token
      // gives high * 16 + low ("7f" gives 127). An empty token, such as the one after a trailing
      // comma, is refused.
      int high = token.size() == 2 ? HexDigit(token[0]) : 0;
      int low = token.empty() ? -1 : HexDigit(token.back());
      if (token.empty() || token.size() > 2 || high < 0 || low < 0) {
        *error = "hex: needs bytes of two hexadecimal digits separated by commas";
        return std::nullopt;
      }
      bytes.push_back(static_cast<uint8_t>(high * 16 + low));
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    return RegistryValue::Binary(std::move(bytes));
  }
  // Other hex(n): types are reported by the text before the colon, e.g. "hex(2)".
  if (StartsWithNoCase(data, "hex(")) {
    *error = "value type not supported: " + std::string(data.substr(0, data.find(':')));
  } else if (data == "-") {
    *error = "deleting a value by \"-\" is not supported";
  } else {
    *error = "value data must be \"text\", dword: or hex:";
  }
  return std::nullopt;
}

// Fills a value line from its text (continuations already joined).
void ReadValueLine(std::string_view content, RegistryLine* line) {
  size_t pos = 0;
  std::string error;
  std::optional<std::string> name;
  // The caller passes only content that begins with '"' or '@', so front() is never called on
  // empty text.
  if (content.front() == '@') {
    name = std::string();
    pos = 1;
  } else {
    name = ReadQuoted(content, &pos, &error);
  }
  if (!name) {
    line->kind = RegistryLine::Kind::kBadLine;
    line->error = "value name: " + error;
    return;
  }
  // The name is stored before the data is checked, so a line with unreadable data still records
  // which value it was meant to set.
  line->name = name;
  std::string_view rest = TrimBlanks(content.substr(pos));
  if (rest.empty() || rest.front() != '=') {
    line->kind = RegistryLine::Kind::kBadLine;
    line->error = "missing \"=\" after the value name";
    return;
  }
  std::optional<RegistryValue> value = ReadData(TrimBlanks(rest.substr(1)), &error);
  if (!value) {
    line->kind = RegistryLine::Kind::kBadLine;
    line->error = error;
    return;
  }
  line->kind = RegistryLine::Kind::kValue;
  line->value = std::move(*value);
}

// Whether the data of a value line is hex (the only kind regedit continues).
// The name is read with its escapes, as a name may hold "=" or "hex".
bool IsHexData(std::string_view content) {
  // Same precondition as ReadValueLine: for '@', the "=" search starts just after that one
  // character.
  size_t pos = 1;
  if (content.front() == '"') {
    std::string error;
    pos = 0;
    if (!ReadQuoted(content, &pos, &error)) return false;
  }
  std::string_view rest = TrimBlanks(content.substr(pos));
  return !rest.empty() && rest.front() == '=' && StartsWithNoCase(TrimBlanks(rest.substr(1)), "hex");
}

// Whether a line can continue a hex value: a blank, comment, key or value
// line never does, so a stray backslash cannot swallow the lines after it.
bool CanContinue(std::string_view content) {
  return !content.empty() && std::string_view(";[\"@").find(content.front()) == std::string_view::npos;
}

// The reverse of ReadQuoted: only backslash and quote get a backslash in front.
std::string Escape(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '"') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace

RegistryText ParseRegistryText(std::string_view text) {
  RegistryText result;
  // Physical lines with their line ends.
  std::vector<std::string_view> physical;
  // Splits only at '\n' and keeps it; a lone '\r' does not end a line, and a last line without
  // '\n' is still kept.
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    end = end == std::string_view::npos ? text.size() : end + 1;
    physical.push_back(text.substr(begin, end - begin));
    begin = end;
  }
  // Only a CRLF at the end of the first physical line switches the file to CRLF; otherwise the
  // RegistryText default stays.
  if (!physical.empty() && physical.front().size() >= 2 &&
      physical.front().substr(physical.front().size() - 2) == "\r\n") {
    result.line_end = "\r\n";
  }
  // Removes every trailing CR and LF, a UTF-8 byte order mark on the first line only, and the
  // blanks around the text.
  auto content_of = [&](size_t index) {
    std::string_view line = physical[index];
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (index == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);  // UTF-8 mark
    return TrimBlanks(line);
  };

  std::string current_key;
  bool current_key_bad = false;
  // The version header is recognized only before any non-blank line; later it falls through to the
  // other checks and becomes a bad line.
  bool seen_content = false;
  for (size_t index = 0; index < physical.size(); ++index) {
    RegistryLine line;
    line.line_number = index + 1;
    line.raw = std::string(physical[index]);
    std::string_view content = content_of(index);
    std::string joined;
    if (content.empty()) {
      line.kind = RegistryLine::Kind::kBlank;
    } else if (content.front() == ';') {
      line.kind = RegistryLine::Kind::kComment;
    } else if (!seen_content && (content == kVersionLine || content == kVersion4Line)) {
      line.kind = RegistryLine::Kind::kVersion;
    } else if (content.front() == '[') {
      // The key is every byte between the brackets: a key name may begin or
      // end with a blank, and must read back as it was written.
      std::string_view inner = content.substr(1);
      bool closed = !inner.empty() && inner.back() == ']';
      if (closed) inner.remove_suffix(1);
      line.key = std::string(inner);
      // A leading '-' (key deletion in regedit files), an empty name, an empty path part and an
      // edge backslash all make the key bad.
      if (!closed || line.key.empty() || line.key.front() == '-' || line.key.front() == '\\' ||
          line.key.back() == '\\' || line.key.find("\\\\") != std::string::npos) {
        line.kind = RegistryLine::Kind::kBadKey;
        line.error = closed ? "unreadable key name" : "key line without closing \"]\"";
        // The '-' is removed so the bad line still names the key it refers to.
        if (!line.key.empty() && line.key.front() == '-') line.key.erase(0, 1);
        current_key_bad = true;
      } else {
        line.kind = RegistryLine::Kind::kKey;
        current_key_bad = false;
      }
      // The key is tracked even when it is bad, so the values below it attach to it with
      // under_bad_key set.
      current_key = line.key;
    } else {
      line.key = current_key;
      line.under_bad_key = current_key_bad;
      if (content.front() == '"' || content.front() == '@') {
        // Only hex data may continue. Each joined physical line is added to raw, and line_number
        // stays that of the first line.
        if (IsHexData(content)) {
          joined = std::string(content);
          // E.g. "hex:01,\" followed by a blank line: the blank cannot continue, so joining stops
          // and "01," fails on its empty last token.
          while (!joined.empty() && joined.back() == '\\' && index + 1 < physical.size() &&
                 CanContinue(content_of(index + 1))) {
            joined.pop_back();
            ++index;
            line.raw += physical[index];
            joined += content_of(index);
          }
          content = joined;
        }
        ReadValueLine(content, &line);
      } else {
        line.kind = RegistryLine::Kind::kBadLine;
        line.error = "unreadable line";
      }
    }
    // A comment counts as content too, so a version line after it is no longer the header.
    if (line.kind != RegistryLine::Kind::kBlank) seen_content = true;
    result.lines.push_back(std::move(line));
  }
  return result;
}

// Because each physical line sits in exactly one record's raw, this returns the parsed text byte
// for byte.
std::string JoinRegistryText(const RegistryText& text) {
  std::string joined;
  for (const RegistryLine& line : text.lines) joined += line.raw;
  return joined;
}

std::string FormatKeyLine(std::string_view key, std::string_view line_end) {
  return "[" + std::string(key) + "]" + std::string(line_end);
}

std::string FormatValueLine(std::string_view name, const RegistryValue& value, std::string_view line_end) {
  // An empty name is written as "@", the unnamed default value.
  std::string line = name.empty() ? "@=" : "\"" + Escape(name) + "\"=";
  switch (value.type) {
    case ValueType::kString:
      line += "\"" + Escape(value.text) + "\"";
      break;
    case ValueType::kDword: {
      char digits[16];
      // Eight lowercase digits, zero-padded: 12345 becomes "dword:00003039"; the 15 characters
      // with the NUL fit in 16.
      std::snprintf(digits, sizeof digits, "dword:%08x", value.dword);
      line += digits;
      break;
    }
    case ValueType::kBinary: {
      // Physical lines stay within 80 columns: "xx," pieces, and a line that
      // continues ends in a backslash; continuation lines are indented.
      constexpr size_t kWidth = 80;
      line += "hex:";
      size_t column = line.size();
      for (size_t i = 0; i < value.binary.size(); ++i) {
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02x", value.binary[i]);
        bool last = i + 1 == value.binary.size();
        // A byte that is not the last needs its two digits, its comma and room for a possible
        // continuation backslash; the last needs only its digits. E.g. at column 77 a non-last
        // byte needs 4, and 81 > 80 starts a new line.
        size_t needed = 2 + (last ? 0 : 1) + (last ? 0 : 1);
        // The first byte always stays on the line with the name, whatever the column.
        if (i > 0 && column + needed > kWidth) {
          line += "\\";
          line += line_end;
          // Continuation lines start with two blanks, so the column restarts at 2.
          line += "  ";
          column = 2;
        }
        line += piece;
        column += 2;
        if (!last) {
          line += ",";
          ++column;
        }
      }
      break;
    }
  }
  // The line end is added after the last byte; continued hex lines also got it before each indent.
  return line + std::string(line_end);
}

}  // namespace veltrano::registry
