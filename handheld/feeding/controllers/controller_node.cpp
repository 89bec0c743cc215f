/*
 * Wraps register reads and writes on one node of the feed network link. Each byte span is checked
 * to fit the 16-bit offset range before it reaches the link. The typed reads and writes encode or
 * decode big-endian bytes around the byte-level Read and Write. ReadPieces splits a long read into
 * reads of at most kMaxRead bytes each.
 */
#include "handheld/feeding/controllers/controller_node.h"

#include <algorithm>
#include <array>

#include "handheld/datastore/big_endian.h"

namespace veltrano::trugo {

namespace {

Status OutOfReach(int64_t offset) {
  return Status::InvalidArgument("register offset " + std::to_string(offset) + " is beyond the controller's reach");
}

}  // namespace

bool RegisterSpanFits(int64_t offset, size_t length) {
  // The last byte's offset must be at most 0xFFFF. Offset 65535 fits with length 1 but not with
  // length 2, and an empty span never fits.
  return offset >= 0 && length > 0 && offset + static_cast<int64_t>(length) - 1 <= 0xFFFF;
}

Status ControllerNode::Read(uint16_t reg, int64_t offset, std::span<uint8_t> destination) const {
  // Empty or over-long destinations fail before any link call is made.
  if (destination.empty() || destination.size() > kMaxRead) {
    return Status::InvalidArgument("a controller read takes 1 to 100 bytes");
  }
  if (!RegisterSpanFits(offset, destination.size())) return OutOfReach(offset);
  return link_.ReadNodeRegister(node_, reg, static_cast<uint16_t>(offset), static_cast<uint8_t>(destination.size()),
                                destination);
}

Status ControllerNode::ReadPieces(uint16_t reg, int64_t offset, std::span<uint8_t> destination, size_t piece) const {
  // A piece of 0 or above kMaxRead is clamped so each Read stays valid. For example, 250 bytes in
  // pieces of 100 are read at offsets 0, 100 and 200, as 100, 100 and 50 bytes. An empty
  // destination makes no read and returns Ok.
  piece = std::clamp<size_t>(piece, 1, kMaxRead);
  for (size_t at = 0; at < destination.size(); at += piece) {
    const size_t count = std::min(piece, destination.size() - at);
    Status read = Read(reg, offset + static_cast<int64_t>(at), destination.subspan(at, count));
    // Stops at the first failed piece; the bytes of earlier pieces stay in destination.
    if (!read.ok()) return read;
  }
  return Status::Ok();
}

Status ControllerNode::Write(uint16_t reg, int64_t offset, std::span<const uint8_t> source) const {
  if (!RegisterSpanFits(offset, source.size())) return OutOfReach(offset);
  return link_.WriteNodeRegister(node_, reg, static_cast<uint16_t>(offset), source);
}

Status ControllerNode::WriteBlock(uint16_t reg, int64_t offset, std::span<const uint8_t> source) const {
  if (!RegisterSpanFits(offset, source.size())) return OutOfReach(offset);
  // Same range check as Write, but sent through the link's block write.
  return link_.WriteNodeRegisterBlock(node_, reg, static_cast<uint16_t>(offset), source);
}

namespace {

// Reads N bytes and decodes them.
template <size_t N, typename Decode>
auto ReadValue(const ControllerNode& node, uint16_t reg, int64_t offset, Decode decode)
    -> Result<decltype(decode(static_cast<const uint8_t*>(nullptr)))> {
  // The result type follows the decoder's return type. The bytes are decoded only after a
  // successful read, and a failed status is returned in place of a value.
  std::array<uint8_t, N> bytes{};
  Status read = node.Read(reg, offset, bytes);
  if (!read.ok()) return read;
  return decode(bytes.data());
}

}  // namespace

Result<int16_t> ControllerNode::ReadInt16(uint16_t reg, int64_t offset) const {
  return ReadValue<2>(*this, reg, offset, GetBigEndian16);
}

Result<int32_t> ControllerNode::ReadInt32(uint16_t reg, int64_t offset) const {
  return ReadValue<4>(*this, reg, offset, GetBigEndian32);
}

Result<float> ControllerNode::ReadFloat(uint16_t reg, int64_t offset) const {
  return ReadValue<4>(*this, reg, offset, GetBigEndianFloat);
}

Result<uint8_t> ControllerNode::ReadByte(uint16_t reg, int64_t offset) const {
  // A single byte needs no byte-order conversion.
  return ReadValue<1>(*this, reg, offset, [](const uint8_t* p) { return *p; });
}

Status ControllerNode::WriteInt16(uint16_t reg, int64_t offset, int16_t value) const {
  std::array<uint8_t, 2> bytes{};
  PutBigEndian16(bytes.data(), value);
  return Write(reg, offset, bytes);
}

Status ControllerNode::WriteInt32(uint16_t reg, int64_t offset, int32_t value) const {
  std::array<uint8_t, 4> bytes{};
  PutBigEndian32(bytes.data(), value);
  return Write(reg, offset, bytes);
}

Status ControllerNode::WriteFloat(uint16_t reg, int64_t offset, float value) const {
  std::array<uint8_t, 4> bytes{};
  PutBigEndianFloat(bytes.data(), value);
  return Write(reg, offset, bytes);
}

Status ControllerNode::WriteByte(uint16_t reg, int64_t offset, uint8_t value) const {
  const std::array<uint8_t, 1> bytes = {value};
  return Write(reg, offset, bytes);
}

}  // namespace veltrano::trugo
