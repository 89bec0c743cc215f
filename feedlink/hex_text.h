// Payload bytes as hexadecimal text: two digits per byte, no separators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"

namespace veltrano::feedlink {

// Upper-case digits: {0x01, 0xAB, 0x00} gives "01AB00".
std::string BytesToHex(const std::vector<uint8_t>& bytes);

// The first `count` bytes of `text` (digits 0-9, A-F in either case).
// kInvalidArgument when the text holds fewer than 2 * count characters or a
// pair that is not hexadecimal; characters after the first 2 * count are not
// read.
Result<std::vector<uint8_t>> HexToBytes(std::string_view text, size_t count);

}  // namespace veltrano::feedlink
