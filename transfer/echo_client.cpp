/*
 * Resolves the host to IPv4, sends one bare ICMP echo request and polls until a matching echo
 * reply arrives or the deadline passes. A ping socket is tried first and a raw socket second.
 * CurrentEchoClient returns the client installed by SetEchoClient, or a function-local
 * IcmpEchoClient when none is installed.
 */
#include "transfer/echo_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/base/byte_order.h"

namespace veltrano::transfer {
namespace {

constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kEchoReply = 0;
constexpr size_t kEchoHeaderSize = 8;

// Internet checksum: it sums big-endian 16-bit words, pads an odd last byte as the high half,
// folds carries back into 16 bits and complements. Example: the words 0x0800 and 0x1234 sum to
// 0x1A34, giving 0xE5CB.
uint16_t Checksum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < size; i += 2) sum += LoadBeU16(data + i);
  if (size % 2 != 0) sum += static_cast<uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

// Closes the descriptor on every return path of Echo after the socket was opened.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Result<bool> IcmpEchoClient::Echo(const std::string& host, int timeout_ms) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); rc != 0 || found == nullptr) {
    return Status::NotFound("cannot resolve " + host + ": " + ::gai_strerror(rc));
  }
  sockaddr_in target{};
  // Only the first resolved address is used; the AF_INET hint makes it a sockaddr_in.
  std::memcpy(&target, found->ai_addr, sizeof(target));
  ::freeaddrinfo(found);

  bool raw = false;
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw = true;
  }
  if (fd < 0) return Status::Unavailable(std::string("no ICMP socket: ") + std::strerror(errno));
  Socket socket(fd);

  // The kernel sets the identifier of a ping socket; a raw socket needs one
  // of ours to tell our replies from other programs'.
  static std::atomic<uint16_t> counter{0};
  // Mixing a per-call counter into the process id gives back-to-back or concurrent calls different
  // identifiers.
  const uint16_t identifier = static_cast<uint16_t>((::getpid() & 0xFFFF) ^ counter.fetch_add(1));
  std::array<uint8_t, kEchoHeaderSize> request{};
  request[0] = kEchoRequest;
  StoreBeU16(request.data() + 4, identifier);
  // The checksum is computed while its own field is still zero, then stored in bytes 2 and 3.
  const uint16_t sum = Checksum(request.data(), request.size());
  StoreBeU16(request.data() + 2, sum);
  if (::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof(target)) < 0) {
    return Status::IoError(std::string("echo request not sent: ") + std::strerror(errno));
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  std::array<uint8_t, 1500> reply{};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    // The remaining time is recomputed on each pass, so packets that do not match never extend the
    // wait; a negative timeout polls once without waiting.
    int ready = ::poll(&waiting, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    sockaddr_in from{};
    socklen_t from_size = sizeof(from);
    ssize_t got = ::recvfrom(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), &from_size);
    if (got < 0) continue;
    size_t offset = 0;
    if (raw) {
      if (got < 20) continue;
      // A raw socket delivers the IP header as well; its low nibble counts 32-bit words, so the
      // usual value 5 gives a 20-byte offset to the ICMP message.
      offset = static_cast<size_t>(reply[0] & 0x0F) * 4;
      if (from.sin_addr.s_addr != target.sin_addr.s_addr) continue;
    }
    if (static_cast<size_t>(got) < offset + kEchoHeaderSize) continue;
    const uint8_t* icmp = reply.data() + offset;
    if (icmp[0] != kEchoReply) continue;  // our own request seen on loopback, or other traffic
    // Bytes 4 and 5 carry the identifier stored in the request; only the raw path compares them.
    if (raw && (icmp[4] != request[4] || icmp[5] != request[5])) continue;
    return true;
  }
}

namespace {
EchoClient*& InstalledEcho() {
  static EchoClient* client = nullptr;
  return client;
}
}  // namespace

EchoClient& CurrentEchoClient() {
  static IcmpEchoClient icmp;
  return InstalledEcho() != nullptr ? *InstalledEcho() : icmp;
}

void SetEchoClient(EchoClient* client) { InstalledEcho() = client; }

}  // namespace veltrano::transfer
