#include "platform/profile/profile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/base/text.h"
#include "platform/registry/atomic_file.h"

namespace veltrano::profile {
namespace {

constexpr std::string_view kBlanks = " \t";
// Line end of a new file: profile files are shared with Windows programs.
constexpr std::string_view kNewFileLineEnd = "\r\n";


std::string_view TrimRight(std::string_view text) {
  size_t end = text.find_last_not_of(kBlanks);
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// One physical line of a profile file.
struct Line {
  enum class Kind { kOther, kSection, kKey };
  Kind kind = Kind::kOther;
  std::string_view raw;      // with its line end
  std::string_view name;     // kSection: the section; kKey: the key
  std::string_view value;    // kKey: trimmed, quotes still on
  bool in_section = false;   // kKey: lies in the section looked for
};

// A line ends in CR LF, LF or a CR alone: Windows ends a profile line at a
// CR wherever it stands, so a CR never becomes part of a name or value.
std::string_view LineEnd(std::string_view raw) {
  if (raw.ends_with("\r\n")) return raw.substr(raw.size() - 2);
  if (raw.ends_with('\n') || raw.ends_with('\r')) return raw.substr(raw.size() - 1);
  return {};
}

bool EndsLine(std::string_view text) { return text.ends_with('\n') || text.ends_with('\r'); }

// Where the line starting at `begin` ends, its line end included.
size_t LineStop(std::string_view text, size_t begin) {
  const size_t end = text.find_first_of("\r\n", begin);
  if (end == std::string_view::npos) return text.size();
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
  return end + 1;
}

// Splits `text` into lines and marks the key lines of `section`.
std::vector<Line> ParseLines(std::string_view text, std::string_view section) {
  std::vector<Line> lines;
  bool in_section = false;
  for (size_t begin = 0; begin < text.size();) {
    const size_t end = LineStop(text, begin);
    Line line;
    line.raw = text.substr(begin, end - begin);
    begin = end;
    std::string_view content = TrimBlanks(line.raw.substr(0, line.raw.size() - LineEnd(line.raw).size()));
    if (!content.empty() && content.front() == '[') {
      line.kind = Line::Kind::kSection;
      std::string_view inner = content.substr(1);
      line.name = TrimBlanks(inner.substr(0, inner.find(']')));
      in_section = SameName(line.name, section);
    } else if (!content.empty() && content.front() != ';') {
      size_t equals = content.find('=');
      if (equals != std::string_view::npos) {
        line.kind = Line::Kind::kKey;
        line.name = TrimBlanks(content.substr(0, equals));
        line.value = TrimBlanks(content.substr(equals + 1));
        line.in_section = in_section;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

bool IsKeyOf(const Line& line, std::string_view key) {
  return line.kind == Line::Kind::kKey && line.in_section && SameName(line.name, key);
}

// A value in matching quotes reads without them.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Names and values that would change the file's structure when written.
bool CanWrite(std::string_view section, std::string_view key, std::optional<std::string_view> value) {
  if (HasLineBreak(section) || section.find(']') != std::string_view::npos || TrimBlanks(section).empty()) return false;
  if (HasLineBreak(key) || key.find('=') != std::string_view::npos || TrimBlanks(key).empty()) return false;
  if (TrimBlanks(key).front() == '[' || TrimBlanks(key).front() == ';') return false;
  return !value || !HasLineBreak(*value);
}

}  // namespace

std::optional<std::string> ReadProfileValue(std::string_view section, std::string_view key,
                                            const std::filesystem::path& file) {
  Result<std::optional<std::string>> text = atomicfile::ReadWholeFile(file);
  // An unreadable file reads as a missing one, as the Windows calls do.
  if (!text.ok() || !text->has_value()) return std::nullopt;
  for (const Line& line : ParseLines(**text, TrimBlanks(section))) {
    if (IsKeyOf(line, TrimBlanks(key))) return std::string(Unquote(line.value));
  }
  return std::nullopt;
}

uint32_t GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view default_value,
                                 char* buffer, uint32_t size, const std::filesystem::path& file) {
  if (size == 0) return 0;
  std::optional<std::string> value = ReadProfileValue(section, key, file);
  // Like the Windows call, the default loses its trailing blanks.
  std::string_view text = value ? std::string_view(*value) : TrimRight(default_value);
  uint32_t count = static_cast<uint32_t>(std::min<size_t>(text.size(), size - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return count;
}

int32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t default_value,
                             const std::filesystem::path& file) {
  std::optional<std::string> value = ReadProfileValue(section, key, file);
  if (!value) return default_value;
  std::string_view text = *value;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Too many digits stop at the limit rather than wrapping round.
  int64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    number = std::min<int64_t>(number * 10 + (c - '0'), int64_t{1} << 32);
  }
  if (negative) number = -number;
  return static_cast<int32_t>(std::clamp<int64_t>(number, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value, const std::filesystem::path& file) {
  if (!CanWrite(section, key, value)) return false;
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  Result<atomicfile::FileLock> lock = atomicfile::FileLock::Acquire(file);
  if (!lock.ok()) return false;
  Result<std::optional<std::string>> read = atomicfile::ReadWholeFile(file);
  if (!read.ok()) return false;
  const std::string text = read->value_or(std::string());
  std::vector<Line> lines = ParseLines(text, section);

  std::string_view line_end = kNewFileLineEnd;
  for (const Line& line : lines) {
    if (!LineEnd(line.raw).empty()) {
      line_end = LineEnd(line.raw);
      break;
    }
  }
  // The new file: every line as it was, apart from the key's.
  std::string result;
  auto add_line = [&](std::string_view content) {
    if (!result.empty() && !EndsLine(result)) result += line_end;
    result += content;
    result += line_end;
  };

  if (!value) {
    bool removed = false;
    for (const Line& line : lines) {
      if (IsKeyOf(line, key)) {
        removed = true;
      } else {
        result += line.raw;
      }
    }
    if (!removed) return true;
    return atomicfile::ReplaceFile(file, result).ok();
  }

  const std::string key_line = std::string(key) + "=" + std::string(*value);
  // Where the key goes: its own line, else behind the section's last key
  // (or its header), else a new section at the end.
  std::optional<size_t> replace_at;
  std::optional<size_t> insert_after;
  bool in_first_section = false;
  for (size_t i = 0; i < lines.size() && !replace_at; ++i) {
    const Line& line = lines[i];
    if (line.kind == Line::Kind::kSection) {
      in_first_section = !insert_after && SameName(line.name, section);
      if (in_first_section) insert_after = i;
    } else if (IsKeyOf(line, key)) {
      replace_at = i;
    } else if (line.kind == Line::Kind::kKey && in_first_section) {
      insert_after = i;
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (replace_at == i) {
      // The key keeps the spelling it had in the file.
      result += std::string(line.name) + "=" + std::string(*value);
      result += LineEnd(line.raw);
      continue;
    }
    result += line.raw;
    if (!replace_at && insert_after == i) add_line(key_line);
  }
  if (!replace_at && !insert_after) {
    if (!result.empty()) {
      if (!EndsLine(result)) result += line_end;
      if (!TrimBlanks(lines.back().raw.substr(0, lines.back().raw.size() - LineEnd(lines.back().raw).size())).empty()) {
        result += line_end;
      }
    }
    add_line("[" + std::string(section) + "]");
    add_line(key_line);
  }
  return atomicfile::ReplaceFile(file, result).ok();
}

}  // namespace veltrano::profile
