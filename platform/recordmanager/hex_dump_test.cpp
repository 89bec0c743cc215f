/*
 * Checks HexDump on 17 bytes, which fill one line and leave one padded byte on a second line, and
 * checks that no bytes give an empty string.
 */
#include "platform/recordmanager/hex_dump.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrano::recordmanager {
namespace {

TEST(HexDumpTest, OffsetHexAndCharactersPerSixteenBytes) {
  std::vector<uint8_t> bytes = {0, 0, ' ', ' ', ' ', '1', '2', '3', 0x26, 0xc7, 0, 0x50, 0, 5, 'a', 'b', 'z'};
  EXPECT_EQ(HexDump(bytes),
            "  0000  00 00 20 20 20 31 32 33 26 c7 00 50 00 05 61 62   |..   123&..P..ab|\n"
            "  0010  7a                                                |z|\n");
  EXPECT_EQ(HexDump({}), "");
}

}  // namespace
}  // namespace veltrano::recordmanager
