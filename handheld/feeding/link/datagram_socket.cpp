/*
 * Gives the feeding-network link a UDP socket that owns one descriptor, closed when the object
 * goes. A send is a single sendto and waiting is a poll for readability. Receive never blocks, so
 * a caller waits first and reads after.
 */
#include "handheld/feeding/link/datagram_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace veltrano::trugo::feednet {

namespace {

// Turns the current errno into an IoError naming the failed call, so it must run before anything
// else can change errno.
Status Errno(const char* what) { return Status::IoError(std::string(what) + ": " + std::strerror(errno)); }

class UdpSocket : public DatagramSocket {
 public:
  explicit UdpSocket(int fd) : fd_(fd) {}
  ~UdpSocket() override { ::close(fd_); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  Status SendTo(const sockaddr_in& to, std::span<const uint8_t> datagram) override {
    const ssize_t sent =
        ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0) return Errno("sendto");
    return Status::Ok();
  }

  Result<bool> WaitReadable(std::chrono::milliseconds timeout) override {
    pollfd p{fd_, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (n < 0) {
      // An interrupted wait counts as silence, so the caller simply waits again.
      if (errno == EINTR) return false;
      return Errno("poll");
    }
    return n > 0;
  }

  Result<ReceivedDatagram> Receive(std::span<uint8_t> buffer) override {
    ReceivedDatagram d;
    socklen_t from_size = sizeof d.from;
    // MSG_TRUNC makes the call report the datagram's real length.
    const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&d.from), &from_size);
    if (n < 0) return Errno("recvfrom");
    // With MSG_TRUNC, n can exceed the buffer; the size is then capped and truncated marks the
    // cut.
    d.truncated = static_cast<size_t>(n) > buffer.size();
    d.size = d.truncated ? buffer.size() : static_cast<size_t>(n);
    return d;
  }

 private:
  int fd_;
};

}  // namespace

Result<std::unique_ptr<DatagramSocket>> OpenUdpSocket() {
  // SOCK_CLOEXEC keeps the descriptor out of programs started with exec.
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Errno("socket");
  return std::unique_ptr<DatagramSocket>(std::make_unique<UdpSocket>(fd));
}

}  // namespace veltrano::trugo::feednet
