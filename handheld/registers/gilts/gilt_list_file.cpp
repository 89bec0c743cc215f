/*
 * Writes and reads the lines of the gilt work list's saved list files. FormatGiltListLine builds
 * one CR LF line per row, and ParseGiltListFile splits a file's bytes back into an id and a done
 * flag per line, keeping at most kGiltListLineMax bytes of each line.
 */
#include "handheld/registers/gilts/gilt_list_file.h"

#include "handheld/datastore/text_helpers.h"

namespace veltrano::trugo {

namespace {

constexpr size_t kThirdFieldMax = 39;

}  // namespace

std::string FormatGiltListLine(std::string_view dyr_id, std::string_view done_day, std::string_view third,
                               std::string_view done_text) {
  // Example: id "DK12", an empty day, third "P1" and done text "Ej udført" give "DK12;; P1, Ej
  // udført" followed by CR LF.
  std::string line(dyr_id);
  line += ';';
  line += done_day;
  line += "; ";
  line += OnOneLine(third.substr(0, kThirdFieldMax));  // a pen from the files must not break the line
  line += ", ";
  line += done_text;
  line += "\r\n";
  return line;
}

std::vector<GiltListLine> ParseGiltListFile(std::string_view bytes) {
  std::vector<GiltListLine> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    // The next start still moves past the whole line, even when only its first 255 bytes are kept.
    std::string_view line = bytes.substr(start, std::min(end - start, kGiltListLineMax));
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const size_t semicolon = line.find(';');
    GiltListLine parsed;
    // Without a ';' the whole line is the id and done stays false.
    parsed.dyr_id = std::string(line.substr(0, semicolon));
    // Done when the date field after the first ';' holds anything.
    parsed.done = semicolon != std::string_view::npos && semicolon + 1 < line.size() && line[semicolon + 1] != ';' &&
                  line[semicolon + 1] != '\r';
    lines.push_back(std::move(parsed));
  }
  return lines;
}

}  // namespace veltrano::trugo
