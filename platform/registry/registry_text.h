// The registry-export text format, line by line: parsing a file into logical
// lines that keep their exact bytes, and formatting new key and value lines
// the way regedit writes them. A line that cannot be read is kept as it is,
// with what is wrong with it, so the rest of the file stays usable and a
// rewrite does not lose it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace veltrano::registry {

inline constexpr std::string_view kVersionLine = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view kVersion4Line = "REGEDIT4";

// One logical line: a physical line, or a hex value with its continuation
// lines.
struct RegistryLine {
  enum class Kind {
    kBlank,
    kComment,    // ";..."
    kVersion,    // the version line at the top
    kKey,        // "[path]"
    kBadKey,     // a "[" line that is not a readable key line
    kValue,      // "name"=data or @=data
    kBadLine,    // any other line that cannot be read
  };

  Kind kind = Kind::kBlank;
  std::string raw;               // the bytes of the file, line ends included
  size_t line_number = 0;        // first physical line, counted from 1
  // kKey: the key; kBadKey: the key it seems to name; kValue and kBadLine:
  // the key it lies under ("" before the first key line).
  std::string key;
  bool under_bad_key = false;    // kValue, kBadLine: lies under a kBadKey line
  std::optional<std::string> name;  // kValue; kBadLine when the name could be read
  RegistryValue value;           // kValue
  std::string error;             // kBadKey, kBadLine: what is wrong
};

struct RegistryText {
  std::vector<RegistryLine> lines;
  std::string line_end = "\n";   // for new lines: the file's own ("\r\n" or "\n")
};

RegistryText ParseRegistryText(std::string_view text);

// The file again: every line's raw bytes in order.
std::string JoinRegistryText(const RegistryText& text);

// "[key]" and the line end.
std::string FormatKeyLine(std::string_view key, std::string_view line_end);

// `"name"=...` (or `@=...` for "") and the line end; long binary values are
// wrapped with a trailing backslash as regedit does.
std::string FormatValueLine(std::string_view name, const RegistryValue& value, std::string_view line_end);

}  // namespace veltrano::registry
