// Controller values written to and read from a node's registers, high byte
// first: int16 and int32 two's complement, float32 IEEE single precision.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "handheld/feeding/link/feed_net_link.h"
#include "platform/base/byte_order.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// Wraps one node number on a link. Typed writes encode their value high byte first into a small
// array and pass it to WriteNodeRegister; reads fill the caller's span.
class NodeRegisters {
 public:
  // REQUIRES: `link` outlives this object.
  NodeRegisters(feednet::FeedNetLink& link, uint8_t node) : link_(link), node_(node) {}

  uint8_t node() const { return node_; }
  feednet::FeedNetLink& link() { return link_; }

  Status WriteBytes(uint16_t reg, uint16_t offset, std::span<const uint8_t> bytes) {
    return link_.WriteNodeRegister(node_, reg, offset, bytes);
  }
  Status WriteByte(uint16_t reg, uint16_t offset, uint8_t value) {
    const uint8_t b[1] = {value};
    return WriteBytes(reg, offset, b);
  }
  Status WriteInt16(uint16_t reg, uint16_t offset, int16_t value) {
    uint8_t b[2];
    StoreBe16(b, value);
    return WriteBytes(reg, offset, b);
  }
  // The float goes as its bit pattern: 61.5f is 0x42760000, sent as 42 76 00 00.
  Status WriteFloat(uint16_t reg, uint16_t offset, float value) {
    uint8_t b[4];
    StoreBeU32(b, std::bit_cast<uint32_t>(value));
    return WriteBytes(reg, offset, b);
  }
  Status Read(uint16_t reg, uint16_t offset, std::span<uint8_t> into) {
    return link_.ReadNodeRegister(node_, reg, offset, static_cast<uint8_t>(into.size()), into);
  }
  // On a failed read the link's status is returned and the buffer is not used.
  Result<uint8_t> ReadByte(uint16_t reg, uint16_t offset) {
    uint8_t b[1] = {};
    Status s = Read(reg, offset, b);
    if (!s.ok()) return s;
    return b[0];
  }
  Result<int16_t> ReadInt16(uint16_t reg, uint16_t offset) {
    uint8_t b[2] = {};
    Status s = Read(reg, offset, b);
    if (!s.ok()) return s;
    return LoadBe16(b);
  }

 private:
  feednet::FeedNetLink& link_;
  uint8_t node_;
};

}  // namespace veltrano::trugo
