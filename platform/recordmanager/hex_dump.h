// Bytes as hex dump lines for a person to read: the offset, up to 16 bytes
// in hexadecimal and the same bytes as characters ('.' for anything that is
// not printable ASCII), e.g.
//   0000  00 00 20 20 20 31 32 33 26 c7 00 50 00 05   |..   123&..P..|
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace veltrano::recordmanager {

// One line ("\n"-terminated) per 16 bytes, each indented by `indent`.
std::string HexDump(std::span<const uint8_t> bytes, const std::string& indent = "  ");

}  // namespace veltrano::recordmanager
