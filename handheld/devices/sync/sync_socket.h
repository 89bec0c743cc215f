// The TCP connection to the synchronisation service, behind an interface so
// that tests can put a connection in its place that drops or stalls.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/base/status.h"

namespace veltrano::trugo::sync {

// One stream connection. Closing happens in the destructor (and in Close).
class SyncSocket {
 public:
  virtual ~SyncSocket() = default;

  virtual Status Connect(const sockaddr_in& address) = 0;

  // Sends every byte of `bytes`, waiting while the connection takes no more.
  // kTimedOut when the peer acknowledged nothing for `timeout` (it stopped
  // reading), kIoError when the connection fails first. A slow peer that
  // keeps taking bytes is waited for.
  virtual Status Send(std::span<const uint8_t> bytes, std::chrono::microseconds timeout) = 0;

  // Waits until the peer has acknowledged every byte sent, so that a wait
  // for its answer counts from when the data has left. Fails as Send does.
  virtual Status WaitUntilSent(std::chrono::microseconds timeout) = 0;

  // Waits at most `timeout` for the connection to become readable, then
  // receives up to buffer.size() bytes. kTimedOut on a time-out, kUnavailable
  // when the peer closed the connection, kIoError on any other failure.
  virtual Result<size_t> Receive(std::span<uint8_t> buffer, std::chrono::microseconds timeout) = 0;

  virtual void Close() = 0;
};

// Makes the socket of each new connection (the socket() step).
class SyncSocketFactory {
 public:
  virtual ~SyncSocketFactory() = default;
  virtual Result<std::unique_ptr<SyncSocket>> Create() = 0;
};

// IPv4 stream sockets of the system.
SyncSocketFactory& TcpSocketFactory();

}  // namespace veltrano::trugo::sync
