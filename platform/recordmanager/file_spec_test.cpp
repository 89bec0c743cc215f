/*
 * Checks EncodeFileSpec field by field against fixed bytes, decodes the result back, and checks
 * that each malformed specification gets its own status. The failure cases start from a valid
 * encoding of TwoKeySpec, change one field, and decode a prefix of a chosen length.
 */
#include "platform/recordmanager/file_spec.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/base/byte_order.h"
#include "platform/recordmanager/record_manager.h"

namespace veltrano::recordmanager {
namespace {

// Key 0 has two segments chained by kKeySegmented; key 1 has one binary segment with an extended
// type and a null value. All three segments end within the 26-byte record.
FileSpec TwoKeySpec() {
  FileSpec spec;
  spec.record_length = 26;
  spec.page_size = 1024;
  spec.file_flags = kFileVariableLength;
  spec.preallocation = 7;
  spec.keys = {{{5, 6, kKeyDuplicates | kKeySegmented}, {3, 2, kKeyDuplicates}}, {{1, 1, kKeyBinary, 0x0e, 0x20}}};
  return spec;
}

TEST(FileSpecTest, EncodesFieldByFieldAndDecodesBack) {
  std::array<uint8_t, kFileSpecSize> bytes;
  EncodeFileSpec(TwoKeySpec(), 300, {12, 2}, bytes);
  const std::array<uint8_t, 16> header = {26, 0, 0x00, 0x04, 2, 0, 0x2c, 0x01, 0, 0, 1, 0, 0, 0, 7, 0};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
  const std::array<uint8_t, 16> first_segment = {5, 0, 6, 0, 0x11, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(first_segment.begin(), first_segment.end(), bytes.begin() + 16));
  // Offset 32 is the second segment of key 0, and it repeats that key's unique count of 12.
  EXPECT_EQ(LoadLeU32(bytes.data() + 32 + 6), 12u) << "every segment of a key carries its unique values";
  EXPECT_EQ(bytes[48 + 10], 0x0e);
  EXPECT_EQ(bytes[48 + 11], 0x20);
  EXPECT_EQ(EncodedSpecSize(TwoKeySpec()), 64u);
  // Three segments end at byte 64, and everything after them stays zero.
  EXPECT_TRUE(std::all_of(bytes.begin() + 64, bytes.end(), [](uint8_t b) { return b == 0; }));

  FileSpec decoded;
  ASSERT_EQ(DecodeFileSpec(bytes, &decoded), kStatusOk);
  EXPECT_EQ(decoded.record_length, 26);
  EXPECT_EQ(decoded.page_size, 1024);
  EXPECT_TRUE(decoded.variable_length());
  EXPECT_EQ(decoded.preallocation, 7);
  ASSERT_EQ(decoded.keys.size(), 2u);
  ASSERT_EQ(decoded.keys[0].size(), 2u);
  // 6 + 2 bytes.
  EXPECT_EQ(decoded.KeyLength(0), 8u);
  // AllowsDuplicates reads only the first segment's flags. Key 1 has kKeyBinary alone.
  EXPECT_TRUE(decoded.AllowsDuplicates(0));
  EXPECT_FALSE(decoded.AllowsDuplicates(1));
  // Key 0 takes positions 5–10 and then 3–4; key 1 takes position 1. The rest of the record is
  // zero.
  const std::array<uint8_t, 26> record = {'K', 0, 0x26, 0xc7, ' ', ' ', ' ', '1', '2', '3'};
  EXPECT_EQ(decoded.KeyValue(0, record), std::string("   123\x26\xc7", 8));
  EXPECT_EQ(decoded.KeyValue(1, record), "K");
}

TEST(FileSpecTest, RefusesBadSpecificationsWithTheirStatus) {
  struct Case {
    const char* name;
    void (*change)(std::array<uint8_t, kFileSpecSize>&);
    uint32_t length;
    int16_t status;
  };
  const Case cases[] = {
      {"page size not a multiple of 512", [](auto& b) { StoreLeU16(b.data() + 2, 1000); }, 512, kStatusPageSize},
      {"page size too large", [](auto& b) { StoreLeU16(b.data() + 2, 32768); }, 512, kStatusPageSize},
      {"record length below 4", [](auto& b) { StoreLeU16(b.data(), 3); }, 512, kStatusRecordLength},
      {"key position 0", [](auto& b) { StoreLeU16(b.data() + 48, 0); }, 512, kStatusKeyPosition},
      {"key past the record", [](auto& b) { StoreLeU16(b.data() + 48, 27); }, 512, kStatusKeyPosition},
      {"key length 0", [](auto& b) { StoreLeU16(b.data() + 50, 0); }, 512, kStatusKeyLength},
      {"more segments than fit", [](auto& b) { StoreLeU16(b.data() + 4, 40); }, 512, kStatusNumberOfKeys},
      {"segments beyond the data length", [](auto&) {}, 40, kStatusDataBufferLength},
      {"shorter than the header", [](auto&) {}, 10, kStatusDataBufferLength},
  };
  // Offset 2 is the page size, 0 the record length and 4 the key count, and 40 keys is over the
  // limit of 31. Offsets 48 and 50 are the position and length of key 1's segment. A 40-byte span
  // holds the header and one segment, so reading the second segment fails. A 10-byte span is
  // shorter than the header.
  for (const Case& c : cases) {
    std::array<uint8_t, kFileSpecSize> bytes;
    EncodeFileSpec(TwoKeySpec(), 0, {}, bytes);
    c.change(bytes);
    FileSpec decoded;
    EXPECT_EQ(DecodeFileSpec(std::span(bytes.data(), c.length), &decoded), c.status) << c.name;
  }
}

// All 31 segments carry kKeySegmented, so the single key never ends. At offset 512 the decoder
// returns the number of keys status instead of reading past the specification.
TEST(FileSpecTest, SegmentedKeyRunningPastTheSpecificationIsRefused) {
  std::array<uint8_t, kFileSpecSize> bytes{};
  StoreLeU16(bytes.data(), 40);
  StoreLeU16(bytes.data() + 2, 512);
  StoreLeU16(bytes.data() + 4, 1);
  for (int segment = 0; segment < spec_layout::kMaxSegments; ++segment) {
    uint8_t* s = bytes.data() + 16 + segment * 16;
    StoreLeU16(s, 1);
    StoreLeU16(s + 2, 1);
    StoreLeU16(s + 4, kKeySegmented);
  }
  FileSpec decoded;
  EXPECT_EQ(DecodeFileSpec(bytes, &decoded), kStatusNumberOfKeys);
}

}  // namespace
}  // namespace veltrano::recordmanager
