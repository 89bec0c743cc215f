/*
 * Checks the assembler against bytes made by the real encoder, fed in pieces of many sizes, and
 * requires the same messages in the same order with nothing left pending.
 */
#include "feedlink/message_assembler.h"

#include <gtest/gtest.h>

namespace veltrano::feedlink {
namespace {

std::vector<uint8_t> Wire(uint16_t id, uint8_t destination, std::vector<uint8_t> payload,
                          std::optional<uint16_t> announced = std::nullopt) {
  const uint16_t length = announced.value_or(static_cast<uint16_t>(payload.size()));
  TIPCCMsg header_only;
  header_only.id = id;
  header_only.destination = destination;
  header_only.source = 1;
  // Sizing the payload to `length` makes EncodeMsg write that length into the header. The encoded
  // payload is then cut off and the real one appended, so a header can announce more bytes than
  // follow it.
  header_only.payload.resize(length);
  std::vector<uint8_t> bytes = EncodeMsg(header_only);
  bytes.resize(kHeaderSize);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

// Feeds `stream` in pieces of `piece` bytes and collects what comes out.
std::vector<AssembledMessage> Feed(const std::vector<uint8_t>& stream, size_t piece) {
  MessageAssembler assembler;
  std::vector<AssembledMessage> out;
  for (size_t start = 0; start < stream.size(); start += piece) {
    assembler.Append(stream.data() + start, std::min(piece, stream.size() - start));
    while (auto next = assembler.Next()) out.push_back(*next);
  }
  // Every stream ends on a message boundary, so bytes still pending mean a message was held back.
  EXPECT_EQ(assembler.pending(), 0u);
  return out;
}

TEST(MessageAssemblerTest, EveryMessageComesOutWholeAndInOrderHoweverTheStreamIsCut) {
  std::vector<uint8_t> stream;
  for (const auto& part : {Wire(316, 0, {0x01, 0xAB, 0x00}), Wire(4, 0, {}), Wire(316, 0, {}),
                           Wire(316, 0, std::vector<uint8_t>(5000, 0x5A)), Wire(3, 9, {})}) {
    stream.insert(stream.end(), part.begin(), part.end());
  }
  // The header is 6 bytes (the partial test below completes at 9 bytes with 3 of payload). Pieces
  // of 1 to 7 therefore cut inside headers, and 4096 cuts inside the 5000-byte payload.
  for (size_t piece : {size_t{1}, size_t{2}, size_t{5}, size_t{6}, size_t{7}, size_t{4096}, stream.size()}) {
    SCOPED_TRACE(piece);
    const std::vector<AssembledMessage> out = Feed(stream, piece);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].message.payload, (std::vector<uint8_t>{0x01, 0xAB, 0x00}));
    EXPECT_EQ(out[1].message.id, 4);
    EXPECT_EQ(out[2].message.length(), 0);
    EXPECT_EQ(out[3].message.length(), 5000);
    EXPECT_EQ(out[4].message.destination, 9);
    for (const auto& message : out) EXPECT_FALSE(message.refused);
  }
}

TEST(MessageAssemblerTest, OversizedHeaderIsRefusedAndItsPayloadSkipped) {
  // 5001 is one past the 5000-byte payload that the first test accepts whole.
  std::vector<uint8_t> stream = Wire(316, 0, std::vector<uint8_t>(5001, 0x04), 5001);
  const std::vector<uint8_t> after = Wire(316, 0, {0x42});
  stream.insert(stream.end(), after.begin(), after.end());
  for (size_t piece : {size_t{1}, size_t{6}, size_t{100}, stream.size()}) {
    SCOPED_TRACE(piece);
    const std::vector<AssembledMessage> out = Feed(stream, piece);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].refused);
    EXPECT_EQ(out[0].header.length, 5001);
    EXPECT_FALSE(out[1].refused);
    EXPECT_EQ(out[1].message.payload, std::vector<uint8_t>{0x42});
  }
}

TEST(MessageAssemblerTest, PartialMessageWaitsForTheRest) {
  MessageAssembler assembler;
  const std::vector<uint8_t> wire = Wire(316, 0, {1, 2, 3});
  // Five bytes are short of a header; eight are a header plus two of the three payload bytes.
  assembler.Append(wire.data(), 5);
  EXPECT_FALSE(assembler.Next());
  assembler.Append(wire.data() + 5, 3);
  EXPECT_FALSE(assembler.Next());
  EXPECT_EQ(assembler.pending(), 8u);
  assembler.Append(wire.data() + 8, 1);
  ASSERT_TRUE(assembler.Next());
}

}  // namespace
}  // namespace veltrano::feedlink
