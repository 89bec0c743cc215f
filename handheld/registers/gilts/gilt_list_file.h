// The gilt work list's list files ("*.txp"): one line per row, in row order,
// of 8-bit text "id;date; pen, Udført|Ej udført" ending with CR LF. The date
// field holds the day the list was saved for a row that was done, else
// nothing; loading reads only the id and whether that field is filled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrano::trugo {

// A line is read up to this many bytes; the rest of a longer line is
// skipped, so a damaged file cannot make one line take the whole memory.
inline constexpr size_t kGiltListLineMax = 255;

struct GiltListLine {
  std::string dyr_id;
  bool done = false;
};

// One saved line, CR LF included. `third` is cut to 39 bytes, its CR and LF
// made blanks.
std::string FormatGiltListLine(std::string_view dyr_id, std::string_view done_day, std::string_view third,
                               std::string_view done_text);

// The lines of a list file; lines end with LF, a CR before it is dropped,
// and a last line without LF counts too. Empty lines give nothing.
std::vector<GiltListLine> ParseGiltListFile(std::string_view bytes);

}  // namespace veltrano::trugo
