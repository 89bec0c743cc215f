/*
 * Keeps received bytes in one vector, with start_ marking the first byte not yet handed out.
 * Append adds bytes after dropping any still owed to a refused message. Next decodes the header at
 * start_ and hands out a message only when all of its payload is buffered. Consume moves start_ on
 * and reclaims space.
 */
#include "feedlink/message_assembler.h"

#include <algorithm>

namespace veltrano::feedlink {

void MessageAssembler::Append(const uint8_t* data, size_t size) {
  const size_t skipped = std::min(skip_, size);
  skip_ -= skipped;
  buffer_.insert(buffer_.end(), data + skipped, data + size);
}

void MessageAssembler::Consume(size_t count) {
  start_ += count;
  // Keep the buffer from growing: drop what was handed out once it is the
  // larger part.
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 4096 && start_ * 2 > buffer_.size()) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
}

std::optional<AssembledMessage> MessageAssembler::Next() {
  if (pending() < kHeaderSize) return std::nullopt;
  AssembledMessage out;
  out.header = DecodeHeader(buffer_.data() + start_);
  if (out.header.length > kMaxPayload) {
    out.refused = true;
    Consume(kHeaderSize);
    const size_t dropped = std::min<size_t>(out.header.length, pending());
    Consume(dropped);
    // The rest of a refused payload may arrive later: 5001 announced with 3000 buffered after the
    // header leaves 2001 for Append to drop.
    skip_ = out.header.length - dropped;
    return out;
  }
  if (pending() < kHeaderSize + out.header.length) return std::nullopt;
  const uint8_t* payload = buffer_.data() + start_ + kHeaderSize;
  out.message.id = out.header.id;
  out.message.destination = out.header.destination;
  out.message.source = out.header.source;
  out.message.payload.assign(payload, payload + out.header.length);
  Consume(kHeaderSize + out.header.length);
  return out;
}

}  // namespace veltrano::feedlink
