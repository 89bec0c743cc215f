// The controller's message (TIPCCMsg): a 6-byte header (id, destination,
// source, payload length; little-endian) followed by `length` payload bytes.
// No start mark, checksum or terminator. Layout and message table:
// docs/controller_protocol.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrano::feedlink {

inline constexpr size_t kHeaderSize = 2 + 1 + 1 + 2;
inline constexpr size_t kMaxPayload = 5000;   // the record holds 6 + 5000 bytes
inline constexpr uint8_t kControllerAddress = 1;

// Header field offsets.
inline constexpr size_t kIdOffset = 0;
inline constexpr size_t kDestinationOffset = 2;
inline constexpr size_t kSourceOffset = 3;
inline constexpr size_t kLengthOffset = 4;

enum MessageId : uint16_t {
  kAssignAddress = 3,   // controller -> link: destination byte = the link's address
  kPing = 4,            // controller -> link
  kPingAnswer = 5,      // link -> controller, empty
  kClose = 9,           // controller -> link: end the program
  kDeviceTable = 20,    // controller -> link: TDeviceTable
  kSelectDevice = 21,   // link -> controller: device key + byte 3
  kSelectResult = 22,   // controller -> link
  kDataToDevice = 315,  // link -> controller
  kDataFromDevice = 316,  // controller -> link, queued
};

struct TIPCCMsg {
  uint16_t id = 0;
  uint8_t destination = 0;
  uint8_t source = 0;
  std::vector<uint8_t> payload;   // the `length` payload bytes; at most kMaxPayload

  uint16_t length() const { return static_cast<uint16_t>(payload.size()); }
};

struct MessageHeader {
  uint16_t id = 0;
  uint8_t destination = 0;
  uint8_t source = 0;
  uint16_t length = 0;
};

// REQUIRES: `bytes` holds at least kHeaderSize bytes.
MessageHeader DecodeHeader(const uint8_t* bytes);

// Header and payload as they travel. REQUIRES: payload of at most kMaxPayload bytes.
std::vector<uint8_t> EncodeMsg(const TIPCCMsg& message);

}  // namespace veltrano::feedlink
