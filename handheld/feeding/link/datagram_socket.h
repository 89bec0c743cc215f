// The feeding-network worker's UDP socket, behind an interface so that tests
// can put a scripted gateway in its place.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/base/status.h"

namespace veltrano::trugo::feednet {

struct ReceivedDatagram {
  size_t size = 0;         // bytes placed in the buffer
  bool truncated = false;  // the datagram was longer than the buffer
  sockaddr_in from{};
};

class DatagramSocket {
 public:
  virtual ~DatagramSocket() = default;

  // Sends one datagram.
  virtual Status SendTo(const sockaddr_in& to, std::span<const uint8_t> datagram) = 0;

  // True when a datagram can be read before `timeout` passes, false after
  // silence; a failed Status when the wait itself fails.
  virtual Result<bool> WaitReadable(std::chrono::milliseconds timeout) = 0;

  // Reads one waiting datagram into `buffer` (cut to its size).
  virtual Result<ReceivedDatagram> Receive(std::span<uint8_t> buffer) = 0;
};

// An unbound AF_INET datagram socket (the system picks the local port at the
// first send).
Result<std::unique_ptr<DatagramSocket>> OpenUdpSocket();

}  // namespace veltrano::trugo::feednet
