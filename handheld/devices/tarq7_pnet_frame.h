// The Tarq7PNet device's serial frames: fieldbus telegrams (node address,
// control code, info-length byte, register, optional offset, data) wrapped in
// a start byte 0xD7, byte stuffing, a check byte and CR LF. Plain functions
// and a byte-at-a-time receiver; the link thread (tarq7_pnet.h) drives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace veltrano::trugo {

namespace pnet {
inline constexpr uint8_t kStart = 0xD7;
inline constexpr uint8_t kEscape = 0xD9;
inline constexpr uint8_t kEscapedStart = 0x00;   // 0xD9 0x00 stands for 0xD7
inline constexpr uint8_t kEscapedEscape = 0x01;  // 0xD9 0x01 stands for 0xD9
inline constexpr uint8_t kControlWrite = 0x01;
inline constexpr uint8_t kControlRead = 0x02;
inline constexpr uint8_t kInfoOffsetBit = 0x40;
inline constexpr uint8_t kInfoCountMask = 0x3F;
inline constexpr uint8_t kAnswerMark = 0x21;   // '!' at byte 1: an answer to our request
inline constexpr uint8_t kRequestMark = 0x70;  // 'p' at byte 1: the device asks us
// Nodes up to this number are reached through the local address 0x70.
inline constexpr uint8_t kLastNearNode = 10;
// The info field counts at most 63 bytes after the info byte.
inline constexpr size_t kMaxInfoCount = kInfoCountMask;
// The longest request payload: a four-byte address form and a full info field.
inline constexpr size_t kMaxRequestPayload = 9 + kMaxInfoCount;
// Start byte, every payload byte and the check byte stuffed to two bytes.
inline constexpr size_t kMaxFrameBytes = 1 + 2 * (kMaxRequestPayload + 1);
}  // namespace pnet

// Where a request goes: a node of the fieldbus, or the device itself (local).
struct PNetTarget {
  bool local = false;
  uint8_t node = 0;
};

// The payload of a read of `count` bytes from `reg` (and `offset`, sent only
// when not 0).
std::vector<uint8_t> BuildPNetReadRequest(PNetTarget target, uint16_t reg, uint16_t offset, uint8_t count);

// The payload of a write; `data` is held low byte first and goes out in
// reverse order (high byte first). Nullopt when the data do not fit the info
// field (more than 61 bytes, 59 with an offset): such a request is refused.
std::optional<std::vector<uint8_t>> BuildPNetWriteRequest(PNetTarget target, uint16_t reg, uint16_t offset,
                                                          std::span<const uint8_t> data);

// The check byte: payload sum + check = 0 modulo 256.
uint8_t PNetCheckByte(std::span<const uint8_t> payload);

// Start byte, stuffed payload and stuffed check byte (CR LF goes separately).
std::vector<uint8_t> EncodePNetFrame(std::span<const uint8_t> payload);

inline constexpr uint8_t kPNetFrameEnd[2] = {0x0D, 0x0A};

// A frame as received (after the start byte, unstuffed): byte 0 is 0x01,
// byte 1 the mark, byte 2 the address length n, the control byte at 3 + n,
// the info byte at 4 + n, then (info & 0x3F) bytes and the check byte.
struct PNetFrame {
  std::vector<uint8_t> bytes;  // from byte 0 up to, not including, the check byte
  bool check_ok = false;
  uint8_t mark() const { return bytes.size() > 1 ? bytes[1] : 0; }
  bool has_info() const { return bytes.size() > 2 && bytes.size() > InfoIndex(); }
  size_t ControlIndex() const { return 3 + static_cast<size_t>(bytes.size() > 2 ? bytes[2] : 0); }
  size_t InfoIndex() const { return ControlIndex() + 1; }
  uint8_t control() const { return has_info() ? bytes[ControlIndex()] : 0; }
  uint8_t info() const { return has_info() ? bytes[InfoIndex()] : 0; }
  // The bytes after the info byte: the data of a read answer, or register,
  // offset and the rest of a request.
  std::span<const uint8_t> after_info() const;
  // Register and offset of a request (high byte first; offset 0 without bit 6).
  std::optional<uint16_t> reg() const;
  uint16_t offset() const;
};

// Takes the device's bytes one at a time and yields each complete frame.
// Outside a frame every byte but the start byte is ignored, so the CR LF
// after a frame never touches the frame before or after it.
class PNetReceiver {
 public:
  // The frame end assumed until the info byte tells the real one; the info
  // byte comes before it or not at all, so a frame holds at most
  // 110 + 63 bytes.
  static constexpr size_t kProvisionalEnd = 110;

  // Feeds one byte; returns a frame when this byte was its check byte.
  std::optional<PNetFrame> Push(uint8_t byte);
  // The read after an escape byte brought nothing: the frame is abandoned.
  void NoByte();
  // Forgets any frame in progress (a new request is about to go out).
  void Reset();

  bool in_frame() const { return index_ >= 0; }
  bool awaiting_escaped() const { return escape_pending_; }

 private:
  std::optional<PNetFrame> Take(uint8_t byte);

  int index_ = -1;  // -1 outside a frame
  bool escape_pending_ = false;
  size_t frame_end_ = kProvisionalEnd;
  uint8_t sum_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace veltrano::trugo
