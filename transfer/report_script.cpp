/*
 * Splits and unescapes report script text and reads script files line by line. ScriptReader owns
 * its FILE handle, counts lines as it returns them, and refuses a line longer than kMaxScriptLine
 * rather than cutting it.
 */
#include "transfer/report_script.h"

#include <cerrno>

namespace veltrano::transfer {

// Only the first ";" splits: "a;b;c" gives keyword "a" and argument "b;c". A line without one
// gives two empty strings.
ScriptLine SplitScriptLine(std::string_view line) {
  const size_t semicolon = line.find(';');
  if (semicolon == std::string_view::npos) return {};
  return {std::string(line.substr(0, semicolon)), std::string(line.substr(semicolon + 1))};
}

// Stops at the first missing ";", leaving the remaining fields empty. Text after the last taken
// field is ignored.
std::vector<std::string> TakeFields(std::string_view argument, size_t count) {
  std::vector<std::string> fields(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t semicolon = argument.find(';');
    if (semicolon == std::string_view::npos) break;
    fields[i] = std::string(argument.substr(0, semicolon));
    argument.remove_prefix(semicolon + 1);
  }
  return fields;
}

std::string UnescapeNewlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The i + 1 bound keeps a trailing lone backslash as it is.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::filesystem::path PdfNameFor(const std::filesystem::path& script) {
  std::filesystem::path pdf = script;
  pdf.replace_extension(".pdf");
  return pdf;
}

std::optional<ScriptReader> ScriptReader::Open(const std::filesystem::path& file) {
  // "b" reads bytes untranslated; "e" opens the descriptor close-on-exec on glibc.
  FILE* handle = std::fopen(file.c_str(), "rbe");
  if (handle == nullptr) return std::nullopt;
  return ScriptReader(handle);
}

ScriptReader::~ScriptReader() {
  if (file_ != nullptr) std::fclose(file_);
}

ScriptReader::Outcome ScriptReader::Next(std::string& line) {
  line.clear();
  bool any = false;
  for (int c = getc_unlocked(file_); c != EOF; c = getc_unlocked(file_)) {
    any = true;
    if (c == '\n') break;
    // The check comes before the push, so exactly kMaxScriptLine characters pass and the next one
    // gives kTooLong. The line number still advances to point at the refused line, and the rest of
    // that line stays unread.
    if (line.size() == kMaxScriptLine) {
      ++line_number_;
      return Outcome::kTooLong;
    }
    line.push_back(static_cast<char>(c));
  }
  if (std::ferror(file_)) return Outcome::kReadError;
  // `any` separates an empty line ("\n", kLine with empty text) from end of file. A last line
  // without a line feed still counts.
  if (!any) return Outcome::kEnd;
  ++line_number_;
  // Only one carriage return directly before the line end is dropped; a lone "\r" inside the line
  // stays.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return Outcome::kLine;
}

}  // namespace veltrano::transfer
