/*
 * Builds a dump of bytes for reading, 16 per line: the indent, a four-digit hex offset, each byte
 * as two hex digits, then the same bytes between bars with '.' for anything that is not printable
 * ASCII.
 */
#include "platform/recordmanager/hex_dump.h"

#include <cstdio>

namespace veltrano::recordmanager {

std::string HexDump(std::span<const uint8_t> bytes, const std::string& indent) {
  constexpr size_t kPerLine = 16;
  std::string out;
  for (size_t offset = 0; offset < bytes.size(); offset += kPerLine) {
    const std::span<const uint8_t> line = bytes.subspan(offset, std::min(kPerLine, bytes.size() - offset));
    char field[24];
    std::snprintf(field, sizeof field, "%04zx ", offset);
    out += indent;
    out += field;
    for (size_t i = 0; i < kPerLine; ++i) {
      if (i < line.size()) {
        std::snprintf(field, sizeof field, " %02x", line[i]);
        out += field;
      } else {
        // A missing byte on the last line becomes three blanks, so that line's character column
        // lines up with the full lines.
        out += "   ";
      }
    }
    out += "   |";
    for (uint8_t byte : line) out += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
    out += "|\n";
  }
  return out;
}

}  // namespace veltrano::recordmanager
