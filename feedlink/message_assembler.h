// Cuts the controller's byte stream into whole messages, in arrival order,
// however the stream was split into reads: a message split across reads
// waits for its last byte, several messages in one read come out one by
// one. A header that announces more payload than a message can hold is
// refused, and its announced payload is skipped as it arrives, so the next
// header is read where the controller put it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "feedlink/ipcc_msg.h"

namespace veltrano::feedlink {

struct AssembledMessage {
  bool refused = false;   // true: header announced more than kMaxPayload bytes
  MessageHeader header;
  TIPCCMsg message;       // whole message when not refused
};

class MessageAssembler {
 public:
  void Append(const uint8_t* data, size_t size);

  // The next whole message or refusal; nullopt until more bytes arrive.
  std::optional<AssembledMessage> Next();

  // Bytes received and not yet handed out (a partial message).
  size_t pending() const { return buffer_.size() - start_; }

 private:
  void Consume(size_t count);

  std::vector<uint8_t> buffer_;
  size_t start_ = 0;      // first byte not yet handed out
  size_t skip_ = 0;       // payload bytes of a refused message still to drop
};

}  // namespace veltrano::feedlink
