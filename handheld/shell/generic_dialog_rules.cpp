/*
 * Holds the string rules behind the generic dialogs, with no window or file involved. It splits a
 * text list into the lines shown, finds the line that matches a code or journal number, takes a
 * code, journal number or sow number back out of a chosen line, and cuts the stored-name block
 * into names.
 */
#include "handheld/shell/generic_dialog_rules.h"

#include <cctype>
#include <limits>

namespace veltrano::trugo {
namespace {

constexpr size_t kChosenLineBytes = 9;  // a chosen line goes into a 10-byte buffer
constexpr size_t kCodeLength = 6;

// The first `kCodeLength` bytes of the first `kChosenLineBytes`, cut at the
// first ",".
std::string FirstField(std::string_view line) {
  // std::min(9, 6) is 6, so "1234567,xLong" gives "123456", and "12,xHalt" is then cut at its
  // comma to "12".
  std::string_view field = line.substr(0, std::min(kChosenLineBytes, kCodeLength));
  const size_t comma = field.find(',');
  if (comma != std::string_view::npos) field = field.substr(0, comma);
  return std::string(field);
}

}  // namespace

std::vector<std::string> SplitListLines(std::string_view text, bool skip_leading_line_feed) {
  if (skip_leading_line_feed && !text.empty() && text.front() == '\n') text.remove_prefix(1);
  // A zero byte ends the text: nothing after it gives a line.
  const size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line.substr(0, kListLineLength));
    // A text ending in "\n" leaves an empty rest, which ends the loop, so no empty last line is
    // added.
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return lines;
}

// The trailing comma keeps code "12" from matching a line that begins "123,".
std::string CodePrefix(std::string_view code) { return std::string(code) + ","; }

std::string JournalPrefix(int32_t number) { return std::to_string(number) + ","; }

int SelectedLine(const std::vector<std::string>& lines, std::string_view prefix) {
  int selected = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A later match overwrites an earlier one, so the last matching line wins; -1 is returned when
    // no line matches.
    if (std::string_view(lines[i]).substr(0, prefix.size()) == prefix) selected = static_cast<int>(i);
  }
  return selected;
}

std::string CodeOfLine(std::string_view line) { return FirstField(line); }

int32_t JournalNumberOfLine(std::string_view line) {
  line = line.substr(0, kChosenLineBytes);
  size_t at = 0;
  while (at < line.size() && line[at] == ' ') ++at;
  int64_t value = 0;
  // Reading stops at the first non-digit, so "500,A,xPen" gives 500, and a line without leading
  // digits gives 0.
  while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
    value = value * 10 + (line[at++] - '0');
  }
  return value > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(value);
}

std::string SowNumberOfErrorLine(std::string_view line) {
  // Blanks in front of the number are skipped before the cut, so "  4711,"
  // gives the whole number.
  line = line.substr(0, kChosenLineBytes);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return FirstField(line);
}

std::vector<std::string> SplitStoredNames(std::string_view bytes) {
  std::vector<std::string> names;
  // Only whole 16-byte records are read, so a shorter tail is dropped. A name that fills all 16
  // bytes has no zero byte, and find returns npos, which keeps it whole.
  for (size_t at = 0; at + kStoredNameLength <= bytes.size(); at += kStoredNameLength) {
    const std::string_view name = bytes.substr(at, kStoredNameLength);
    names.emplace_back(name.substr(0, name.find('\0')));
  }
  return names;
}

}  // namespace veltrano::trugo
