/*
 * Checks the telegram encoder against fixed byte sequences, then runs each request form through
 * EncodeTelegram and back through DecodeTelegram, so both sides agree on the information byte, the
 * offset rule and the part marker. Further cases cover the six-bit length limit, the wrap of
 * sequence numbers, the answer checks and the requests the decoder must refuse.
 */
#include "handheld/feeding/link/feed_net_telegram.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace veltrano::trugo::feednet {
namespace {

using ::testing::ElementsAreArray;

// Copies the encoded bytes, up to the telegram's length, into a vector so ElementsAreArray can
// compare them with a literal list.
std::vector<uint8_t> Bytes(const Telegram& t) { return {t.view().begin(), t.view().end()}; }

TEST(FeedNetTelegram, ReadOfGatewayRegisterMatchesTheKnownExample) {
  const uint8_t count[] = {2};
  // Gateway octet 99 (0x63), sequence 0x81, read of register 1 for two bytes: prefix, frame 01,
  // octet 63, L = 4 for the gateway address 70 81 80 81, control 02 at byte 11 (7 + 4), info 03
  // for two register bytes plus the count byte, register 00 01, count 02.
  auto t = EncodeTelegram({TelegramTarget::Gateway(), 99, 0x81, kControlRead, 1, 0, count, std::nullopt});
  ASSERT_TRUE(t.ok());
  EXPECT_THAT(Bytes(*t), ElementsAreArray({0x02, 0x00, 0x00, 0x00, 0x01, 0x63, 0x04, 0x70, 0x81, 0x80, 0x81, 0x02, 0x03,
                                           0x00, 0x01, 0x02}));
  EXPECT_EQ(t->control_position, 11);
}

TEST(FeedNetTelegram, NodeAddressFormsDependOnTheNodeNumber) {
  // Node 10 still carries the 70 (six bytes), node 11 drops it (five bytes), and the gateway form
  // is the bare 70 81 80 S.
  EXPECT_THAT(EncodeNodeAddress(TelegramTarget::Node(10), 0x90), ElementsAreArray({0x02, 10, 0x70, 0x81, 0x80, 0x90}));
  EXPECT_THAT(EncodeNodeAddress(TelegramTarget::Node(11), 0x90), ElementsAreArray({0x02, 11, 0x81, 0x80, 0x90}));
  EXPECT_THAT(EncodeNodeAddress(TelegramTarget::Gateway(), 0x90), ElementsAreArray({0x70, 0x81, 0x80, 0x90}));

  const uint8_t data[] = {0x12, 0x34};
  auto t = EncodeTelegram({TelegramTarget::Node(11), 7, 0x85, kControlWrite, 0x0203, 0, data, std::nullopt});
  ASSERT_TRUE(t.ok());
  EXPECT_THAT(Bytes(*t), ElementsAreArray({0x02, 0x00, 0x00, 0x00, 0x01, 0x07, 0x05, 0x02, 0x0B, 0x81, 0x80, 0x85, 0x01,
                                           0x04, 0x02, 0x03, 0x12, 0x34}));
}

TEST(FeedNetTelegram, InformationLengthAndOffsetForms) {
  struct Case {
    const char* name;
    uint8_t control;
    uint16_t offset;
    std::vector<uint8_t> data;
    std::optional<uint8_t> marker;
    uint8_t info;
    std::vector<uint8_t> tail;  // from the register on
  };
  const std::vector<Case> cases = {
      {"write without offset", kControlWrite, 0, {0xAA, 0xBB}, std::nullopt, 0x04, {0x00, 0x05, 0xAA, 0xBB}},
      {"write with offset 1", kControlWrite, 1, {0xAA, 0xBB}, std::nullopt, 0x46, {0x00, 0x05, 0x00, 0x01, 0xAA, 0xBB}},
      {"read with offset", kControlRead, 0x0102, {4}, std::nullopt, 0x45, {0x00, 0x05, 0x01, 0x02, 0x04}},
      {"OR mask", kControlOr, 0, {0x08}, std::nullopt, 0x03, {0x00, 0x05, 0x08}},
      {"AND mask", kControlAnd, 0, {0xF7}, std::nullopt, 0x03, {0x00, 0x05, 0xF7}},
      {"block part at offset 0",
       kControlBlockWrite,
       0,
       {1, 2, 3},
       kBlockLastPart,
       0x48,
       {0x00, 0x05, 0x00, 0x00, 1, 2, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Node 3 uses the six-byte form, so control sits at 7 + 6 = 13 in every case. Info examples: a
    // write with offset is 2 + 2 + 2 = 6, plus 0x40 gives 0x46; the block part at offset 0 still
    // carries the offset because of its marker, 2 + 2 + 3 + 1 = 8, giving 0x48.
    auto t = EncodeTelegram({TelegramTarget::Node(3), 1, 0x81, c.control, 5, c.offset, c.data, c.marker});
    ASSERT_TRUE(t.ok());
    const std::vector<uint8_t> bytes = Bytes(*t);
    ASSERT_EQ(t->control_position, 13);
    EXPECT_EQ(bytes[13], c.control);
    EXPECT_EQ(bytes[14], c.info);
    EXPECT_THAT(std::vector<uint8_t>(bytes.begin() + 15, bytes.end()), ElementsAreArray(c.tail));

    auto back = DecodeTelegram(bytes);
    ASSERT_TRUE(back.ok()) << back.status().ToString();
    EXPECT_EQ(back->control, c.control);
    EXPECT_EQ(back->reg, 5);
    EXPECT_EQ(back->offset.has_value(), c.offset != 0 || c.marker.has_value());
    EXPECT_EQ(back->data, c.data);
    EXPECT_EQ(back->part_marker, c.marker);
    EXPECT_EQ(back->sequence, 0x81);
  }
}

TEST(FeedNetTelegram, DataThatOverflowTheInformationLengthAreRefused) {
  // With offset 1 the info count is 2 + 2 + data: 59 bytes make 63, the six-bit maximum, and 60
  // make 64, which must be refused. A full 54-byte block part comes to 2 + 2 + 54 + 1 = 59 and
  // fits.
  const std::vector<uint8_t> fits(59, 0), too_long(60, 0);
  EXPECT_TRUE(EncodeTelegram({TelegramTarget::Node(3), 1, 0x81, kControlWrite, 5, 1, fits, std::nullopt}).ok());
  EXPECT_EQ(
      EncodeTelegram({TelegramTarget::Node(3), 1, 0x81, kControlWrite, 5, 1, too_long, std::nullopt}).status().kind(),
      StatusKind::kInvalidArgument);
  const std::vector<uint8_t> part(kBlockPartSize, 0);
  EXPECT_TRUE(EncodeTelegram({TelegramTarget::Node(3), 1, 0x81, kControlBlockWrite, 5, 0, part, kBlockFirstPart}).ok());
}

TEST(FeedNetTelegram, SequenceNumbersWrapWithinTheirRange) {
  EXPECT_EQ(NextSequence(0x81), 0x82);
  EXPECT_EQ(NextSequence(0xFD), 0xFE);
  EXPECT_EQ(NextSequence(0xFE), 0x81);
  // Values outside 0x81..0xFE, such as 0xFF or 0x00, restart at 0x81 rather than stepping on.
  EXPECT_EQ(NextSequence(0xFF), 0x81);
  EXPECT_EQ(NextSequence(0x00), 0x81);
}

TEST(FeedNetTelegram, AnswerChecks) {
  // Control at 11: the count lies at 13, the data behind it.
  std::vector<uint8_t> answer = {2, 0, 0, 0, 1, 99, 4, 0x01, 0x81, 0x80, 0x81, 0x22, 0x03, 0x02, 0xAB, 0xCD};
  EXPECT_EQ(AnswerSequence(answer), 0x81);
  EXPECT_EQ(AnswerSequence(std::vector<uint8_t>(7, 0)), std::nullopt);
  EXPECT_EQ(CheckReadAnswer(answer, 11, 2), ReadAnswerCheck::kAccepted);
  EXPECT_EQ(CheckReadAnswer(answer, 11, 3), ReadAnswerCheck::kWrongCount);
  // Cutting to 15 bytes keeps the count but loses one data byte; cutting to 13 ends just before
  // the count byte.
  EXPECT_EQ(CheckReadAnswer(std::span(answer).first(15), 11, 2), ReadAnswerCheck::kTruncated);
  EXPECT_EQ(CheckReadAnswer(std::span(answer).first(13), 11, 2), ReadAnswerCheck::kTruncated);
}

TEST(FeedNetTelegram, DecodeRefusesMalformedRequests) {
  const uint8_t count[] = {2};
  auto t = EncodeTelegram({TelegramTarget::Gateway(), 99, 0x81, kControlRead, 1, 0, count, std::nullopt});
  ASSERT_TRUE(t.ok());
  std::vector<uint8_t> bytes = Bytes(*t);
  EXPECT_TRUE(DecodeTelegram(bytes).ok());
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
  EXPECT_FALSE(DecodeTelegram(cut).ok());
  std::vector<uint8_t> bad_prefix = bytes;
  bad_prefix[0] = 3;
  EXPECT_FALSE(DecodeTelegram(bad_prefix).ok());
  std::vector<uint8_t> bad_address = bytes;
  // Putting 0x71 in place of the gateway address's leading 0x70 must make the decode fail.
  bad_address[7] = 0x71;
  EXPECT_FALSE(DecodeTelegram(bad_address).ok());
}

}  // namespace
}  // namespace veltrano::trugo::feednet
