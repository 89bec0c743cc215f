// The rules of the generic dialogs apart from their windows: the lines a
// pick list or the error log shows, which line a pick list selects, what a
// chosen line gives back, the sow number of an error-log line, and the
// checks of the sow-range fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::trugo {

// At most this many characters of a line are listed.
inline constexpr size_t kListLineLength = 199;

// The lines of a text list (code list, journal list, error log): each line
// without its line feed and, when there is one, its carriage return; a last
// line without a line feed is listed too; at most kListLineLength bytes.
// The code and journal lists begin with a line feed of their own, which
// gives no line.
std::vector<std::string> SplitListLines(std::string_view text, bool skip_leading_line_feed);

// The pick list's search prefix and its selection: the last line that
// begins with `prefix`, or -1.
std::string CodePrefix(std::string_view code);
std::string JournalPrefix(int32_t number);
int SelectedLine(const std::vector<std::string>& lines, std::string_view prefix);

// What a chosen line gives back: a code (the line's first 6 bytes, cut at
// its first ","), or a journal number (the line's leading decimal number).
std::string CodeOfLine(std::string_view line);
int32_t JournalNumberOfLine(std::string_view line);

// The sow number of an error-log line: its first 9 bytes cut after 6
// characters and at the first ",", leading blanks skipped.
std::string SowNumberOfErrorLine(std::string_view line);

// The names "DM6000.dat" holds in front of its pen records: 16 bytes each,
// from byte kStoredNamesStart on, shown up to their first zero byte.
inline constexpr int kStoredNamesStart = 12;
inline constexpr int kStoredNameLength = 16;
std::vector<std::string> SplitStoredNames(std::string_view bytes);

// The sow-range dialog's fields.
inline constexpr int kSowRangeNumberMin = 1, kSowRangeNumberMax = 999000;
inline constexpr int kSowRangeCountMin = 1, kSowRangeCountMax = 999;

}  // namespace veltrano::trugo
