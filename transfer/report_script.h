// The text rules of a report script: lines read in text mode, a line split
// into keyword and argument at its first ";", arguments of N fields each
// ended by ";", the line-break escape, and the name of the PDF made from
// the script.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::transfer {

// The longest script line that runs; a longer one stops the report with an
// error instead of being cut.
inline constexpr size_t kMaxScriptLine = 1 << 20;

struct ScriptLine {
  std::string keyword;   // text before the first ";" (empty without one)
  std::string argument;  // everything after it
};

ScriptLine SplitScriptLine(std::string_view line);

// `count` fields taken from the front, each ended by ";"; once no ";" is
// left, that field and the ones after it are empty.
std::vector<std::string> TakeFields(std::string_view argument, size_t count);

// Each backslash + "n" becomes a line feed; a backslash is not itself
// escaped ("\\n" gives a backslash and a line feed).
std::string UnescapeNewlines(std::string_view text);

// The PDF beside the script: the file name's extension replaced by ".pdf",
// or ".pdf" added when the file name has none (dots in folder names do not
// count).
std::filesystem::path PdfNameFor(const std::filesystem::path& script);

// Reads a script line by line in text mode (a carriage return before the
// line feed is dropped), through a bounded buffer.
class ScriptReader {
 public:
  // nullopt when the file cannot be opened; errno tells why.
  static std::optional<ScriptReader> Open(const std::filesystem::path& file);
  ScriptReader(ScriptReader&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
  ScriptReader& operator=(ScriptReader&&) = delete;
  ScriptReader(const ScriptReader&) = delete;
  ~ScriptReader();

  enum class Outcome { kLine, kEnd, kTooLong, kReadError };
  // The next line into `line`; kTooLong when it holds more than
  // kMaxScriptLine characters.
  Outcome Next(std::string& line);
  int64_t line_number() const { return line_number_; }

 private:
  explicit ScriptReader(FILE* file) : file_(file) {}
  FILE* file_;
  int64_t line_number_ = 0;
};

}  // namespace veltrano::transfer
