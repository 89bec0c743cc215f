// One controller behind the feeding-network gateway: its registers read and
// written through the program's link. Offsets are taken as computed by the
// screens and refused when they do not fit the telegram's 16 bits, so a
// number a controller sent can never make a request wrap to another place.
#pragma once

#include <cstdint>
#include <span>

#include "handheld/feeding/link/feed_net_link.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

class ControllerNode {
 public:
  // Most bytes one read answers.
  static constexpr size_t kMaxRead = 100;

  // REQUIRES: `link` outlives this object.
  ControllerNode(feednet::FeedNetLink& link, uint8_t node) : link_(link), node_(node) {}

  uint8_t node() const { return node_; }
  feednet::FeedNetLink& link() const { return link_; }

  // Reads destination.size() bytes (1 .. kMaxRead).
  Status Read(uint16_t reg, int64_t offset, std::span<uint8_t> destination) const;
  // Reads `destination` in pieces of at most `piece` bytes at offset, offset +
  // piece, ...; the first failed piece ends it.
  Status ReadPieces(uint16_t reg, int64_t offset, std::span<uint8_t> destination, size_t piece) const;
  Status Write(uint16_t reg, int64_t offset, std::span<const uint8_t> source) const;
  Status WriteBlock(uint16_t reg, int64_t offset, std::span<const uint8_t> source) const;

  Result<int16_t> ReadInt16(uint16_t reg, int64_t offset) const;
  Result<int32_t> ReadInt32(uint16_t reg, int64_t offset) const;
  Result<float> ReadFloat(uint16_t reg, int64_t offset) const;
  Result<uint8_t> ReadByte(uint16_t reg, int64_t offset) const;
  Status WriteInt16(uint16_t reg, int64_t offset, int16_t value) const;
  Status WriteInt32(uint16_t reg, int64_t offset, int32_t value) const;
  Status WriteFloat(uint16_t reg, int64_t offset, float value) const;
  Status WriteByte(uint16_t reg, int64_t offset, uint8_t value) const;

 private:
  feednet::FeedNetLink& link_;
  uint8_t node_;
};

// True when `offset` .. offset + length - 1 lies within a register's 16-bit
// offsets.
bool RegisterSpanFits(int64_t offset, size_t length);

}  // namespace veltrano::trugo
