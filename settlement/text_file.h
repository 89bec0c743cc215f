// The desktop programs' text files: lines end with carriage return and line
// feed when written; on reading, a carriage return before a line feed is
// dropped.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/status.h"

namespace veltrano::settlement {

struct TextLines {
  std::vector<std::string> lines;
  // True when a line was longer than the limit: that line holds its first
  // `max_chars` characters and no later line was read.
  bool cut = false;
};

// Reads every line of a file. With max_chars > 0 a longer line ends the
// reading (see TextLines::cut). kNotFound when the file does not exist.
Result<TextLines> ReadTextLines(const std::filesystem::path& path, size_t max_chars = 0);

}  // namespace veltrano::settlement
