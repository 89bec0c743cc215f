/*
 * Checks encoded frames byte for byte against sums worked out by hand. It also checks that
 * decoding rejects a wrong start byte, a header sum that no longer matches, and changed or short
 * data.
 */
#include "handheld/devices/reader_multi_frame.h"

#include <gtest/gtest.h>

namespace veltrano::trugo {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(MultiFrameTest, FramesTheHandheldSends) {
  struct Case {
    const char* name;
    char cls;
    char command;
    Bytes data;
    Bytes expected;
  };
  // For "light", the header sum is 0x02 + 0x43 + 0x4C + 0x03 = 0x94, and the data sum is 0x94 + 2
  // + 1 + 9 = 0xA0.
  const Case cases[] = {
      // 0x02 + 'R' + 'V' = 0xAA.
      {"voltage request", 'R', 'V', {}, {0x02, 'R', 'V', 0x00, 0x00, 0xAA, 0x00}},
      {"clear display", 'C', 'C', {}, {0x02, 'C', 'C', 0x00, 0x00, 0x88, 0x00}},
      {"read over", 'C', 'O', {}, {0x02, 'C', 'O', 0x00, 0x00, 0x94, 0x00}},
      // Header sum 0x02+0x43+0x41+0x02 = 0x88; data sum 0x88+0x1E+0x86 = 0x12C.
      {"read tag", 'C', 'A', {30, 0x86}, {0x02, 'C', 'A', 0x02, 0x00, 0x88, 0x00, 0x1E, 0x86, 0x2C, 0x01}},
      {"light", 'C', 'L', {2, 1, 9}, {0x02, 'C', 'L', 0x03, 0x00, 0x94, 0x00, 2, 1, 9, 0xA0, 0x00}},
      {"show text", 'C', 'S', {0, 0, 'O', 'K'},
       {0x02, 'C', 'S', 0x04, 0x00, 0x9C, 0x00, 0, 0, 'O', 'K', 0x36, 0x01}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeMultiFrame(c.cls, c.command, c.data), c.expected) << c.name;
  }
}

TEST(MultiFrameTest, HeaderAndDataSumsAreChecked) {
  // A frame with two data bytes, so that a data sum is present to check.
  const Bytes frame = EncodeMultiFrame('R', 'V', Bytes{0x20, 0x03});
  std::array<uint8_t, 7> head;
  std::copy_n(frame.begin(), 7, head.begin());
  const auto header = DecodeMultiHeader(head);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->frame_class, 'R');
  EXPECT_EQ(header->command, 'V');
  EXPECT_EQ(header->n, 2);
  const Bytes rest(frame.begin() + 7, frame.end());
  EXPECT_TRUE(MultiDataSumMatches(*header, rest));

  Bytes bad_data = rest;
  bad_data[0] ^= 1;
  EXPECT_FALSE(MultiDataSumMatches(*header, bad_data));
  EXPECT_FALSE(MultiDataSumMatches(*header, Bytes(rest.begin(), rest.end() - 1)));  // short

  std::array<uint8_t, 7> bad_head = head;
  // Changing n without its sum makes the header sum mismatch.
  bad_head[3] = 3;  // n changed, sum not
  EXPECT_FALSE(DecodeMultiHeader(bad_head));
  std::array<uint8_t, 7> bad_start = head;
  bad_start[0] = 0x03;
  // Raising the sum byte by one matches the raised start byte, so only the start-byte check can
  // reject this header.
  bad_start[5] = static_cast<uint8_t>(bad_start[5] + 1);  // sum fixed up, start still wrong
  EXPECT_FALSE(DecodeMultiHeader(bad_start));
}

}  // namespace
}  // namespace veltrano::trugo
