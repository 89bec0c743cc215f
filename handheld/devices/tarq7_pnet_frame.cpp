/*
 * Builds request payloads (address form, control code, info byte, register, optional offset, then
 * a count or reversed data) and frames them with a start byte, byte stuffing and a check byte.
 * Also parses the device's byte stream back into PNetFrame values. PNetReceiver is a small state
 * machine. An index_ of -1 means outside a frame and 0 means just after a start byte. From 1 on,
 * bytes are collected and summed until frame_end_, which the info byte fixes. escape_pending_
 * carries a stuffing byte from one call to the next.
 */
#include "handheld/devices/tarq7_pnet_frame.h"

namespace veltrano::trugo {

namespace {

// Address form, control code, info byte, register and (when not 0) offset.
std::vector<uint8_t> RequestHead(PNetTarget target, uint8_t control, uint16_t reg, uint16_t offset,
                                 size_t tail_bytes) {
  std::vector<uint8_t> payload;
  if (target.local) {
    payload = {0x02, pnet::kRequestMark, 0x81, 0xA1};
  } else if (target.node <= pnet::kLastNearNode) {
    payload = {0x02, 0x02, 0x04, target.node, pnet::kRequestMark, 0x81, 0xA1};
  } else {
    payload = {0x02, 0x02, 0x03, target.node, 0x81, 0xA1};
  }
  payload.push_back(control);
  // The info byte's low six bits count the register, the optional offset and the tail. Example: a
  // read with offset 5 gives 0x40|4 = 0x44, plus 1 for the count makes 0x45, whose low bits are 5.
  const uint8_t base = offset != 0 ? pnet::kInfoOffsetBit | 4 : 2;
  payload.push_back(static_cast<uint8_t>(base + tail_bytes));
  // Register and offset go high byte first.
  payload.push_back(static_cast<uint8_t>(reg >> 8));
  payload.push_back(static_cast<uint8_t>(reg));
  if (offset != 0) {
    payload.push_back(static_cast<uint8_t>(offset >> 8));
    payload.push_back(static_cast<uint8_t>(offset));
  }
  return payload;
}

void AppendStuffed(std::vector<uint8_t>& out, uint8_t byte) {
  // Example: 0xD7 goes out as 0xD9 0x00 and 0xD9 as 0xD9 0x01; every other byte goes out
  // unchanged.
  if (byte == pnet::kStart) {
    out.push_back(pnet::kEscape);
    out.push_back(pnet::kEscapedStart);
  } else if (byte == pnet::kEscape) {
    out.push_back(pnet::kEscape);
    out.push_back(pnet::kEscapedEscape);
  } else {
    out.push_back(byte);
  }
}

}  // namespace

std::vector<uint8_t> BuildPNetReadRequest(PNetTarget target, uint16_t reg, uint16_t offset, uint8_t count) {
  std::vector<uint8_t> payload = RequestHead(target, pnet::kControlRead, reg, offset, 1);
  payload.push_back(count);
  return payload;
}

std::optional<std::vector<uint8_t>> BuildPNetWriteRequest(PNetTarget target, uint16_t reg, uint16_t offset,
                                                          std::span<const uint8_t> data) {
  const size_t head = offset != 0 ? 4 : 2;
  // Example: without an offset, 2 + 61 = 63 still fits and 62 data bytes are refused; with an
  // offset the limit is 59.
  if (head + data.size() > pnet::kMaxInfoCount) return std::nullopt;
  std::vector<uint8_t> payload = RequestHead(target, pnet::kControlWrite, reg, offset, data.size());
  payload.insert(payload.end(), data.rbegin(), data.rend());
  return payload;
}

uint8_t PNetCheckByte(std::span<const uint8_t> payload) {
  uint8_t sum = 0;
  for (uint8_t b : payload) sum = static_cast<uint8_t>(sum + b);
  // Example: a sum of 0x05 gives 0xFA + 1 = 0xFB, and 0x05 + 0xFB wraps to 0; a sum of 0 gives 0.
  return static_cast<uint8_t>((sum ^ 0xFF) + 1);
}

std::vector<uint8_t> EncodePNetFrame(std::span<const uint8_t> payload) {
  std::vector<uint8_t> frame;
  // This is the worst case: start byte, every payload byte stuffed to two bytes, and a two-byte
  // check.
  frame.reserve(2 * payload.size() + 3);
  frame.push_back(pnet::kStart);
  for (uint8_t b : payload) AppendStuffed(frame, b);
  // The check is computed over the unstuffed payload but is itself stuffed.
  AppendStuffed(frame, PNetCheckByte(payload));
  return frame;
}

std::span<const uint8_t> PNetFrame::after_info() const {
  if (!has_info()) return {};
  return std::span<const uint8_t>(bytes).subspan(InfoIndex() + 1);
}

std::optional<uint16_t> PNetFrame::reg() const {
  const std::span<const uint8_t> tail = after_info();
  if (tail.size() < 2) return std::nullopt;
  return static_cast<uint16_t>(tail[0] << 8 | tail[1]);
}

uint16_t PNetFrame::offset() const {
  const std::span<const uint8_t> tail = after_info();
  // The offset is read only when bit 6 of the info byte is set and both of its bytes are present.
  if ((info() & pnet::kInfoOffsetBit) == 0 || tail.size() < 4) return 0;
  return static_cast<uint16_t>(tail[2] << 8 | tail[3]);
}

void PNetReceiver::Reset() {
  index_ = -1;
  escape_pending_ = false;
}

void PNetReceiver::NoByte() {
  if (escape_pending_) Reset();
}

std::optional<PNetFrame> PNetReceiver::Push(uint8_t byte) {
  if (escape_pending_) {
    escape_pending_ = false;
    // A start byte right after an escape restarts the frame.
    if (byte == pnet::kStart) {
      // The device began a new frame: the broken one is dropped.
      index_ = 0;
      return std::nullopt;
    }
    if (byte != pnet::kEscapedStart && byte != pnet::kEscapedEscape) {
      Reset();  // a bad escape sequence abandons the frame
      return std::nullopt;
    }
    // The unstuffed byte goes into the sum and the index like any other byte.
    return Take(byte == pnet::kEscapedStart ? pnet::kStart : pnet::kEscape);
  }
  // An unescaped start byte restarts the frame at any point, dropping the partial one.
  if (byte == pnet::kStart) {
    index_ = 0;
    return std::nullopt;
  }
  if (index_ < 0) return std::nullopt;
  if (index_ == 0) {
    // A frame must begin with 0x01; otherwise the bytes are ignored until the next start byte.
    if (byte != 0x01) {
      index_ = -1;
      return std::nullopt;
    }
    buffer_.assign(1, byte);
    frame_end_ = kProvisionalEnd;
    // The sum includes every byte from 0x01 on, so adding the check byte must give 0.
    sum_ = byte;
    index_ = 1;
    return std::nullopt;
  }
  if (byte == pnet::kEscape) {
    escape_pending_ = true;
    return std::nullopt;
  }
  return Take(byte);
}

std::optional<PNetFrame> PNetReceiver::Take(uint8_t byte) {
  // index_ always equals buffer_.size(), so reaching frame_end_ means this byte is the check byte.
  if (static_cast<size_t>(index_) == frame_end_) {
    PNetFrame frame;
    frame.check_ok = static_cast<uint8_t>(sum_ + byte) == 0;
    frame.bytes = std::move(buffer_);
    // The moved-from buffer is cleared before the next frame fills it.
    buffer_.clear();
    // Whatever follows the check byte (CR LF) waits for the next start byte.
    index_ = -1;
    return frame;
  }
  buffer_.push_back(byte);
  sum_ = static_cast<uint8_t>(sum_ + byte);
  ++index_;
  // The info byte tells where the check byte stands.
  if (buffer_.size() > 2 && buffer_.size() == 5 + static_cast<size_t>(buffer_[2])) {
    frame_end_ = buffer_.size() + (byte & pnet::kInfoCountMask);
  }
  return std::nullopt;
}

}  // namespace veltrano::trugo
