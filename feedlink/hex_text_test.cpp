/*
 * Checks both directions of the hexadecimal conversion: mixed case, a zero count, text left over
 * past the count, and refusals for short or non-hexadecimal text.
 */
#include "feedlink/hex_text.h"

#include <gtest/gtest.h>

namespace veltrano::feedlink {
namespace {

TEST(HexTextTest, BytesBecomeUpperCasePairs) {
  EXPECT_EQ(BytesToHex({0x01, 0xAB, 0x00}), "01AB00");
  EXPECT_EQ(BytesToHex({}), "");
}

TEST(HexTextTest, ReadsExactlyTheAskedBytesAndRefusesBadText) {
  struct Case {
    const char* text;
    size_t count;
    bool ok;
    std::vector<uint8_t> bytes;
  };
  // Each case gives the text, the count, whether decoding succeeds and, on success, the bytes. The
  // failing cases cover a text one character short, whole pairs missing, and pairs holding
  // letters, a space or a sign.
  const Case cases[] = {
      {"01ab00", 3, true, {0x01, 0xAB, 0x00}},
      {"01AbFf", 3, true, {0x01, 0xAB, 0xFF}},
      {"01ab00ZZ", 3, true, {0x01, 0xAB, 0x00}},  // what lies past the count is not read
      {"", 0, true, {}},
      {"01ab0", 3, false, {}},   // short by one character
      {"01ab", 3, false, {}},
      {"01zz00", 3, false, {}},  // not hexadecimal
      {"0 ab00", 3, false, {}},
      {"+1ab00", 3, false, {}},
  };
  for (const Case& c : cases) {
    // Names the failing case in the test output, since the loop runs every case inside one test.
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.count));
    Result<std::vector<uint8_t>> bytes = HexToBytes(c.text, c.count);
    ASSERT_EQ(bytes.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*bytes, c.bytes);
    }
  }
}

}  // namespace
}  // namespace veltrano::feedlink
