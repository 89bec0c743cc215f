#include "handheld/datastore/code_lists.h"

#include <cctype>

#include "handheld/datastore/data_file_set.h"

namespace veltrano::trugo {

std::array<int8_t, kCourseStepCount> CourseStepTable{};

namespace {

// The characters that end a line or a text: 1..31, and the list's end.
bool EndsLine(char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 31; }

// The end of the line that holds `from`: its first control character or the
// list's end.
size_t LineEnd(std::string_view list, size_t from) {
  size_t at = from;
  while (at < list.size() && list[at] != '\0' && !EndsLine(list[at])) ++at;
  return at;
}

// The text that starts one character after `comma` (the character behind
// the comma is skipped), up to `end`, at most `length` bytes.
std::string TextBehind(std::string_view list, size_t comma, size_t end, size_t length) {
  const size_t start = comma + 2;
  if (start >= end) return {};
  return std::string(list.substr(start, std::min(end - start, length)));
}

// Reads the steps "n;n;..." into the table.
void ReadSteps(std::string_view steps) {
  size_t at = 0;
  for (int k = 0; k < kCourseStepCount; ++k) {
    while (at < steps.size() && steps[at] == ' ') ++at;
    bool negative = false;
    if (at < steps.size() && (steps[at] == '-' || steps[at] == '+')) negative = steps[at++] == '-';
    long value = 0;
    while (at < steps.size() && std::isdigit(static_cast<unsigned char>(steps[at]))) {
      value = (value * 10 + (steps[at++] - '0')) % 256;  // only the low byte is kept
    }
    CourseStepTable[static_cast<size_t>(k)] = static_cast<int8_t>(static_cast<uint8_t>(negative ? -value : value));
    const size_t next = steps.find(';', at);
    if (next == std::string_view::npos) return;
    at = next + 1;
  }
}

}  // namespace

std::optional<std::string> LookupCodeText(const std::optional<std::string>& list, std::string_view code,
                                          size_t length) {
  if (code.empty() || !list) return std::nullopt;
  const std::string_view text(*list);
  const std::string key = "\n" + std::string(code) + ",";
  const size_t found = text.find(key);
  if (found == std::string_view::npos) return std::nullopt;
  const size_t comma = found + key.size() - 1;
  return TextBehind(text, comma, LineEnd(text, comma + 1), length);
}

std::optional<std::string> LookupJournalText(const std::optional<std::string>& list, int32_t number,
                                             size_t length) {
  CourseStepTable.fill(0);
  if (number == 0 || !list) return std::nullopt;
  const std::string_view text(*list);
  const std::string key = "\n" + std::to_string(number) + ",";
  const size_t found = text.find(key);
  if (found == std::string_view::npos) return std::nullopt;
  const size_t line_end = LineEnd(text, found + 1);
  // The second field has at least one character; the comma behind it.
  const size_t second = found + key.size() + 1;
  const size_t comma = second < line_end ? text.find(',', second) : std::string_view::npos;
  if (comma == std::string_view::npos || comma >= line_end) return std::nullopt;
  const size_t name_start = comma + 2;
  size_t name_end = line_end;
  if (name_start < line_end) {
    const size_t steps_comma = text.find(',', name_start);
    if (steps_comma != std::string_view::npos && steps_comma < line_end) {
      name_end = steps_comma;
      ReadSteps(text.substr(steps_comma + 1, std::min<size_t>(59, line_end - steps_comma - 1)));
    }
  }
  return TextBehind(text, comma, name_end, length);
}

std::optional<std::string> LookupCodeText(std::string_view code, size_t length) {
  return LookupCodeText(ProcessDataFileSet().code_list(), code, length);
}

std::optional<std::string> LookupJournalText(int32_t number, size_t length) {
  return LookupJournalText(ProcessDataFileSet().journal_list(), number, length);
}

}  // namespace veltrano::trugo
