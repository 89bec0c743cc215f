/*
 * Checks the big-endian helpers against known byte patterns, shows that only the value's own bytes
 * are written, and round-trips values at an unaligned address.
 */
#include "handheld/datastore/big_endian.h"

#include <gtest/gtest.h>

namespace veltrano::trugo {
namespace {

TEST(BigEndianTest, ReadsAndWritesHighByteFirst) {
  const uint8_t minus_two[] = {0xFF, 0xFE};
  EXPECT_EQ(GetBigEndian16(minus_two), -2);
  const uint8_t two_fifty_six[] = {0x00, 0x00, 0x01, 0x00};
  EXPECT_EQ(GetBigEndian32(two_fifty_six), 256);
  const uint8_t negative[] = {0x80, 0x00, 0x00, 0x01};
  EXPECT_EQ(GetBigEndian32(negative), INT32_MIN + 1);

  uint8_t buffer[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  PutBigEndianFloat(buffer, 1.0f);
  // 1.0f has the bit pattern 0x3F800000; the fifth byte keeps 0xAA, so exactly four bytes are
  // written.
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 5), (std::vector<uint8_t>{0x3F, 0x80, 0x00, 0x00, 0xAA}));
  EXPECT_EQ(GetBigEndianFloat(buffer), 1.0f);

  // Unaligned, and every value survives the round trip.
  for (int32_t v : {0, 1, -1, 0x12345678, INT32_MIN, INT32_MAX}) {
    PutBigEndian32(buffer + 1, v);
    EXPECT_EQ(GetBigEndian32(buffer + 1), v);
  }
  // A step of 257 changes both the high and the low byte on every step while crossing the whole
  // int16 range.
  for (int v = INT16_MIN; v <= INT16_MAX; v += 257) {
    PutBigEndian16(buffer + 1, static_cast<int16_t>(v));
    EXPECT_EQ(buffer[1], static_cast<uint8_t>((v >> 8) & 0xFF));
    EXPECT_EQ(GetBigEndian16(buffer + 1), v);
  }
}

}  // namespace
}  // namespace veltrano::trugo
