// The feeding-network telegram: one P-NET request wrapped in a UDP datagram
// to the feeding-computer gateway, and the few answer bytes the handheld
// checks. All multi-byte numbers travel high byte first. The byte table is in
// handheld/feeding/docs/telegram.md.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/status.h"

namespace veltrano::trugo::feednet {

inline constexpr uint16_t kGatewayPort = 34378;
inline constexpr size_t kTelegramCapacity = 200;
inline constexpr size_t kAnswerCapacity = 100;

// Sequence numbers run 0x81..0xFE and wrap; 0x00-0x80 and 0xFF never occur.
inline constexpr uint8_t kFirstSequence = 0x81;
inline constexpr uint8_t kLastSequence = 0xFE;
inline constexpr uint8_t NextSequence(uint8_t sequence) {
  return sequence >= kLastSequence || sequence < kFirstSequence ? kFirstSequence : static_cast<uint8_t>(sequence + 1);
}

// Header bytes 0-6.
inline constexpr std::array<uint8_t, 4> kTelegramPrefix = {0x02, 0x00, 0x00, 0x00};
inline constexpr int kPrefixSize = 4;
inline constexpr int kFrameByte = 4;  // always 01
inline constexpr uint8_t kFrameValue = 0x01;
inline constexpr int kGatewayOctetByte = 5;   // last octet of the gateway's IPv4 address
inline constexpr int kAddressLengthByte = 6;  // L, the address bytes that follow
inline constexpr int kAddressStart = 7;

// Node address bytes (S is the sequence number).
inline constexpr uint8_t kNodeAddressTag = 0x02;   // 02 k ...
inline constexpr uint8_t kShortNodeMarker = 0x70;  // the 70 of the gateway and of nodes up to 10
inline constexpr uint8_t kAddressByte81 = 0x81;
inline constexpr uint8_t kAddressByte80 = 0x80;
inline constexpr int kHighestLongFormNode = 10;  // nodes 1..10 carry the 70

// Control codes.
inline constexpr uint8_t kControlWrite = 1;
inline constexpr uint8_t kControlRead = 2;
inline constexpr uint8_t kControlAnd = 3;
inline constexpr uint8_t kControlOr = 4;
inline constexpr uint8_t kControlBlockWrite = 7;

// Information length: the bytes after it in the low six bits, 0x40 when the
// register offset is present.
inline constexpr uint8_t kInfoOffsetFlag = 0x40;
inline constexpr uint8_t kInfoLengthMask = 0x3F;

// Block writes go in parts of at most 54 bytes, each ending with a marker.
inline constexpr int kBlockPartSize = 54;
inline constexpr uint8_t kBlockFirstPart = 0;
inline constexpr uint8_t kBlockMiddlePart = 1;
inline constexpr uint8_t kBlockLastPart = 2;

// Answers: byte 7 plus 0x80 (mod 256) is the request's sequence number; a
// read answer holds its data count two bytes after the request's control
// position and its data at the very end.
inline constexpr int kAnswerSequenceByte = 7;
inline constexpr int kAnswerCountDistance = 2;

// Who a telegram is for: the gateway itself or node k behind it.
struct TelegramTarget {
  bool gateway = true;
  uint8_t node = 0;

  static TelegramTarget Gateway() { return {true, 0}; }
  static TelegramTarget Node(uint8_t k) { return {false, k}; }
};

struct TelegramRequest {
  TelegramTarget target;
  uint8_t gateway_octet = 0;  // last octet of the gateway's address
  uint8_t sequence = kFirstSequence;
  uint8_t control = kControlRead;
  uint16_t reg = 0;
  uint16_t offset = 0;  // 0 leaves the offset field out, unless a part marker is sent
  // A write's or mask's data; for a read the one count byte.
  std::span<const uint8_t> data;
  // Block parts only; a block part always carries the offset.
  std::optional<uint8_t> part_marker;
};

struct Telegram {
  std::array<uint8_t, kTelegramCapacity> bytes{};
  int16_t length = 0;
  int16_t control_position = 0;

  std::span<const uint8_t> view() const { return {bytes.data(), static_cast<size_t>(length)}; }
};

// The node address field for a target, without its length byte.
std::vector<uint8_t> EncodeNodeAddress(TelegramTarget target, uint8_t sequence);

// Builds the whole datagram (prefix included). kInvalidArgument when the
// information bytes would not fit in six bits.
Result<Telegram> EncodeTelegram(const TelegramRequest& request);

// A request as a gateway reads it back; tests and the gateway simulator use it.
struct DecodedTelegram {
  uint8_t gateway_octet = 0;
  TelegramTarget target;
  uint8_t sequence = 0;
  uint8_t control = 0;
  uint8_t info = 0;
  uint16_t reg = 0;
  std::optional<uint16_t> offset;
  std::vector<uint8_t> data;  // data or count byte, without the part marker
  std::optional<uint8_t> part_marker;
  int control_position = 0;
};
Result<DecodedTelegram> DecodeTelegram(std::span<const uint8_t> datagram);

// The sequence number an answer carries; nullopt when it is too short to
// carry one.
std::optional<uint8_t> AnswerSequence(std::span<const uint8_t> datagram);

enum class ReadAnswerCheck {
  kAccepted,    // count byte as asked, data present
  kWrongCount,  // the count byte differs from the count asked for
  kTruncated,   // the datagram ends before its count byte or its data
};
// Checks a read answer against the request's control position and count.
ReadAnswerCheck CheckReadAnswer(std::span<const uint8_t> datagram, int control_position, int expected_count);

}  // namespace veltrano::trugo::feednet
