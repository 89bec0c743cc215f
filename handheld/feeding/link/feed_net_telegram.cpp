/*
 * Builds and parses the feeding telegrams the handheld sends, and checks the answers that come
 * back. A telegram is a fixed prefix and frame byte, the gateway's last octet, an address length,
 * a node address of four, five or six bytes ending in the sequence number, then the control byte,
 * an information byte (length plus offset flag), a big-endian register, an optional offset, the
 * data and, for block writes, a part marker. EncodeTelegram records where the control byte landed,
 * and CheckReadAnswer finds an answer's count relative to that position. AnswerSequence instead
 * reads the answer's sequence from a fixed byte.
 */
#include "handheld/feeding/link/feed_net_telegram.h"

#include <algorithm>
#include <string>

#include "platform/base/byte_order.h"

namespace veltrano::trugo::feednet {

// The sequence is the last address byte in every form: four bytes for the gateway, five for nodes
// above kHighestLongFormNode, six with kShortNodeMarker for the rest.
std::vector<uint8_t> EncodeNodeAddress(TelegramTarget target, uint8_t sequence) {
  if (target.gateway) return {kShortNodeMarker, kAddressByte81, kAddressByte80, sequence};
  if (target.node > kHighestLongFormNode) {
    return {kNodeAddressTag, target.node, kAddressByte81, kAddressByte80, sequence};
  }
  return {kNodeAddressTag, target.node, kShortNodeMarker, kAddressByte81, kAddressByte80, sequence};
}

Result<Telegram> EncodeTelegram(const TelegramRequest& request) {
  // Block parts carry a marker and so always include the offset, even when it is 0; other requests
  // leave it out at offset 0.
  const bool with_offset = request.offset != 0 || request.part_marker.has_value();
  // A read at register 40, offset 2, with its one count byte is 2 + 2 + 1 = 5 information bytes,
  // sent as 0x45 with the offset flag.
  const size_t info_bytes = 2 + (with_offset ? 2 : 0) + request.data.size() + (request.part_marker ? 1 : 0);
  if (info_bytes > kInfoLengthMask) {
    return Status::InvalidArgument("feeding telegram: " + std::to_string(request.data.size()) +
                                   " data bytes do not fit in one telegram");
  }
  const std::vector<uint8_t> address = EncodeNodeAddress(request.target, request.sequence);

  Telegram t;
  uint8_t* p = t.bytes.data();
  std::copy(kTelegramPrefix.begin(), kTelegramPrefix.end(), p);
  p[kFrameByte] = kFrameValue;
  p[kGatewayOctetByte] = request.gateway_octet;
  p[kAddressLengthByte] = static_cast<uint8_t>(address.size());
  size_t at = kAddressStart;
  std::copy(address.begin(), address.end(), p + at);
  at += address.size();
  // Kept so an answer to this telegram, whose count byte is found relative to it, can be checked.
  t.control_position = static_cast<int16_t>(at);
  p[at++] = request.control;
  p[at++] = static_cast<uint8_t>(info_bytes | (with_offset ? kInfoOffsetFlag : 0));
  StoreBeU16(p + at, request.reg);
  at += 2;
  if (with_offset) {
    StoreBeU16(p + at, request.offset);
    at += 2;
  }
  std::copy(request.data.begin(), request.data.end(), p + at);
  at += request.data.size();
  if (request.part_marker) p[at++] = *request.part_marker;
  t.length = static_cast<int16_t>(at);
  return t;
}

Result<DecodedTelegram> DecodeTelegram(std::span<const uint8_t> d) {
  auto bad = [](const char* why) { return Status::ProtocolError(std::string("feeding telegram: ") + why); };
  if (d.size() < kAddressStart) return bad("shorter than its header");
  if (!std::equal(kTelegramPrefix.begin(), kTelegramPrefix.end(), d.begin()) || d[kFrameByte] != kFrameValue) {
    return bad("unknown header bytes");
  }
  DecodedTelegram t;
  t.gateway_octet = d[kGatewayOctetByte];
  const size_t length = d[kAddressLengthByte];
  // Four more bytes are needed after the address: control, information byte and the two register
  // bytes.
  if (d.size() < kAddressStart + length + 4) return bad("shorter than its address and register");
  const uint8_t* a = d.data() + kAddressStart;
  // Each address length accepts only the form the encoder would produce, so a low node in five
  // bytes or a high node in six is refused.
  if (length == 4 && a[0] == kShortNodeMarker && a[1] == kAddressByte81 && a[2] == kAddressByte80) {
    t.target = TelegramTarget::Gateway();
  } else if (length == 5 && a[0] == kNodeAddressTag && a[1] > kHighestLongFormNode && a[2] == kAddressByte81 &&
             a[3] == kAddressByte80) {
    t.target = TelegramTarget::Node(a[1]);
  } else if (length == 6 && a[0] == kNodeAddressTag && a[1] <= kHighestLongFormNode && a[2] == kShortNodeMarker &&
             a[3] == kAddressByte81 && a[4] == kAddressByte80) {
    t.target = TelegramTarget::Node(a[1]);
  } else {
    return bad("unknown node address");
  }
  t.sequence = a[length - 1];
  t.control_position = static_cast<int>(kAddressStart + length);
  size_t at = static_cast<size_t>(t.control_position);
  t.control = d[at++];
  t.info = d[at++];
  const size_t info_bytes = t.info & kInfoLengthMask;
  const bool with_offset = (t.info & kInfoOffsetFlag) != 0;
  // The information length must account for every byte after it, no more and no fewer.
  if (d.size() != at + info_bytes) return bad("information length does not match the datagram");
  const size_t fixed = 2 + (with_offset ? 2 : 0) + (t.control == kControlBlockWrite ? 1 : 0);
  if (info_bytes < fixed) return bad("information length too small");
  t.reg = LoadBeU16(d.data() + at);
  at += 2;
  if (with_offset) {
    t.offset = LoadBeU16(d.data() + at);
    at += 2;
  }
  // For a block write the last byte is the part marker, not data.
  const size_t data_end = d.size() - (t.control == kControlBlockWrite ? 1 : 0);
  t.data.assign(d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(data_end));
  if (t.control == kControlBlockWrite) t.part_marker = d.back();
  return t;
}

std::optional<uint8_t> AnswerSequence(std::span<const uint8_t> datagram) {
  if (datagram.size() <= kAnswerSequenceByte) return std::nullopt;
  // Answers hold the sequence less 0x80; adding 0x80 back in uint8_t turns 0x01 into 0x81.
  return static_cast<uint8_t>(datagram[kAnswerSequenceByte] + 0x80);
}

ReadAnswerCheck CheckReadAnswer(std::span<const uint8_t> datagram, int control_position, int expected_count) {
  // Checked in order: the count byte must be present, equal the count asked for, and be followed
  // by that many data bytes. With the control at 12 the count is at 14, so a 14-byte answer is
  // truncated and a count of 2 needs at least 17 bytes.
  const size_t count_at = static_cast<size_t>(control_position + kAnswerCountDistance);
  if (datagram.size() <= count_at) return ReadAnswerCheck::kTruncated;
  if (datagram[count_at] != expected_count) return ReadAnswerCheck::kWrongCount;
  // The data follow the count byte; an answer that ends before them is cut.
  if (datagram.size() < count_at + 1 + static_cast<size_t>(expected_count)) return ReadAnswerCheck::kTruncated;
  return ReadAnswerCheck::kAccepted;
}

}  // namespace veltrano::trugo::feednet
