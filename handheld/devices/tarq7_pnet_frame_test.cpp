// Tarq7PNet frames without a port: request forms, stuffing, check byte and
// the receiver.
#include "handheld/devices/tarq7_pnet_frame.h"

#include <gtest/gtest.h>

namespace veltrano::trugo {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Framed(const Bytes& payload) {
  Bytes frame = EncodePNetFrame(payload);
  frame.insert(frame.end(), std::begin(kPNetFrameEnd), std::end(kPNetFrameEnd));
  return frame;
}

std::vector<PNetFrame> Receive(PNetReceiver& receiver, const Bytes& bytes) {
  std::vector<PNetFrame> frames;
  for (uint8_t b : bytes) {
    if (auto frame = receiver.Push(b)) frames.push_back(*frame);
  }
  return frames;
}

TEST(PNetRequestTest, RequestForms) {
  const PNetTarget node30{false, 30};
  EXPECT_EQ(Framed(BuildPNetReadRequest(node30, 16, 0, 1)),
            (Bytes{0xD7, 0x02, 0x02, 0x03, 0x1E, 0x81, 0xA1, 0x02, 0x03, 0x00, 0x10, 0x01, 0xA3, 0x0D, 0x0A}));
  const uint8_t zero[4] = {0, 0, 0, 0};
  EXPECT_EQ(*BuildPNetWriteRequest(node30, 66, 0, zero),
            (Bytes{0x02, 0x02, 0x03, 0x1E, 0x81, 0xA1, 0x01, 0x06, 0x00, 0x42, 0x00, 0x00, 0x00, 0x00}));
  // Near nodes go through the local address; an offset sets bit 6 of the info byte.
  EXPECT_EQ(BuildPNetReadRequest({false, 5}, 0x0102, 2, 4),
            (Bytes{0x02, 0x02, 0x04, 0x05, 0x70, 0x81, 0xA1, 0x02, 0x45, 0x01, 0x02, 0x00, 0x02, 0x04}));
  // Write data held low byte first go out high byte first.
  const uint8_t value[2] = {0x34, 0x12};
  EXPECT_EQ(*BuildPNetWriteRequest({true, 0}, 7, 0, value),
            (Bytes{0x02, 0x70, 0x81, 0xA1, 0x01, 0x04, 0x00, 0x07, 0x12, 0x34}));
}

TEST(PNetRequestTest, WritesLongerThanTheInfoFieldAreRefused) {
  const Bytes data(62, 0x11);
  const std::span<const uint8_t> all(data);
  EXPECT_FALSE(BuildPNetWriteRequest({false, 30}, 1, 0, all).has_value());
  EXPECT_TRUE(BuildPNetWriteRequest({false, 5}, 1, 0, all.first(61)).has_value());
  EXPECT_FALSE(BuildPNetWriteRequest({false, 30}, 1, 3, all.first(60)).has_value());
  const auto longest = BuildPNetWriteRequest({false, 5}, 1, 3, all.first(59));
  ASSERT_TRUE(longest.has_value());
  EXPECT_EQ(longest->size(), pnet::kMaxRequestPayload);
  EXPECT_EQ((*longest)[8], 0x40 | 63);
  EXPECT_LE(EncodePNetFrame(Bytes(pnet::kMaxRequestPayload, 0xD7)).size(), pnet::kMaxFrameBytes);
}

TEST(PNetRequestTest, StartAndEscapeBytesAreStuffedAndTheCheckIsOverTheRawBytes) {
  // 0xD7 + 0xD9 = 0x1B0: check 0x50.
  EXPECT_EQ(EncodePNetFrame(Bytes{0xD7, 0xD9}), (Bytes{0xD7, 0xD9, 0x00, 0xD9, 0x01, 0x50}));
  // A check byte of 0xD7 is stuffed too.
  EXPECT_EQ(EncodePNetFrame(Bytes{0x29}), (Bytes{0xD7, 0x29, 0xD9, 0x00}));
  EXPECT_EQ(PNetCheckByte(Bytes{0x29}), 0xD7);
}

// An answer of node 30 to a read: address 1E 81 A1, control 0x82, data.
Bytes ReadAnswer(const Bytes& data) {
  Bytes payload = {0x01, pnet::kAnswerMark, 0x03, 0x1E, 0x81, 0xA1, 0x82, static_cast<uint8_t>(data.size())};
  payload.insert(payload.end(), data.begin(), data.end());
  return payload;
}

TEST(PNetReceiverTest, FramesFollowTheLayoutAndCrLfBetweenThemIsIgnored) {
  PNetReceiver receiver;
  Bytes stream = {0x0D, 0x0A, 0x55};  // noise outside any frame
  for (const Bytes& data : {Bytes{0x00, 0x00, 0x01, 0x2C}, Bytes{0xD7, 0xD9}}) {
    const Bytes framed = Framed(ReadAnswer(data));
    stream.insert(stream.end(), framed.begin(), framed.end());
  }
  const std::vector<PNetFrame> frames = Receive(receiver, stream);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(frames[0].check_ok);
  EXPECT_EQ(frames[0].mark(), pnet::kAnswerMark);
  EXPECT_EQ(frames[0].control(), 0x82);
  EXPECT_EQ(frames[0].info(), 4);
  EXPECT_EQ(Bytes(frames[0].after_info().begin(), frames[0].after_info().end()), (Bytes{0x00, 0x00, 0x01, 0x2C}));
  EXPECT_TRUE(frames[1].check_ok);
  EXPECT_EQ(Bytes(frames[1].after_info().begin(), frames[1].after_info().end()), (Bytes{0xD7, 0xD9}));
  EXPECT_FALSE(receiver.in_frame());
}

TEST(PNetReceiverTest, BadCheckBadEscapeAndRestart) {
  PNetReceiver receiver;
  Bytes bad = EncodePNetFrame(ReadAnswer({0x01}));
  bad.back() ^= 0x01;
  const std::vector<PNetFrame> frames = Receive(receiver, bad);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_FALSE(frames[0].check_ok);

  // A bad escape abandons the frame; its tail yields nothing.
  Bytes broken = EncodePNetFrame(ReadAnswer({0x01, 0x02}));
  broken.insert(broken.begin() + 4, {0xD9, 0x05});
  EXPECT_TRUE(Receive(receiver, broken).empty());

  // 0xD9 0xD7 starts over: the frame after it is whole.
  Bytes restarted = {0xD7, 0x01, 0x21, 0xD9};
  const Bytes good = EncodePNetFrame(ReadAnswer({0x07}));
  restarted.insert(restarted.end(), good.begin(), good.end());
  EXPECT_EQ(Receive(receiver, restarted).size(), 1u);

  // Nothing after an escape byte abandons the frame too.
  Receive(receiver, {0xD7, 0x01, 0x21, 0xD9});
  EXPECT_TRUE(receiver.awaiting_escaped());
  receiver.NoByte();
  EXPECT_FALSE(receiver.in_frame());
}

TEST(PNetReceiverTest, DeviceRequestFieldsAndOversizedFrames) {
  PNetReceiver receiver;
  const Bytes request = {0x01, pnet::kRequestMark, 0x04, 0x00, 0x70, 0x1E, 0x7F, 0x02, 0x45, 0x00, 0x01, 0x00, 0x02, 0x02};
  const std::vector<PNetFrame> frames = Receive(receiver, Framed(request));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].check_ok);
  EXPECT_EQ(frames[0].reg(), 1);
  EXPECT_EQ(frames[0].offset(), 2);

  // An address too long for an info byte before the provisional end: the
  // byte there is taken as the check byte, and the frame ends.
  Bytes long_address = {0xD7, 0x01, 0x21, 0xC8};
  long_address.insert(long_address.end(), 107, 0x00);
  long_address.push_back(0x00);
  const std::vector<PNetFrame> cut = Receive(receiver, long_address);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].bytes.size(), PNetReceiver::kProvisionalEnd);
  EXPECT_FALSE(cut[0].check_ok);
  EXPECT_FALSE(receiver.in_frame());
}

}  // namespace
}  // namespace veltrano::trugo
