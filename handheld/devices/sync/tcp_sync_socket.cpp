// The system's IPv4 stream sockets for the synchronisation.
#include <errno.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "handheld/devices/sync/sync_socket.h"

namespace veltrano::trugo::sync {
namespace {

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Large socket buffers keep a whole file set streaming without stalls.
constexpr int kSocketBufferBytes = 1 << 20;
// How often a wait on the send queue looks whether the peer took more.
constexpr std::chrono::milliseconds kQueueLook{10};

class TcpSyncSocket : public SyncSocket {
 public:
  explicit TcpSyncSocket(int fd) : fd_(fd) {}
  ~TcpSyncSocket() override { Close(); }
  TcpSyncSocket(const TcpSyncSocket&) = delete;
  TcpSyncSocket& operator=(const TcpSyncSocket&) = delete;

  Status Connect(const sockaddr_in& address) override {
    int result;
    do {
      result = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? Status::Ok() : Status::Unavailable(Errno("connect"));
  }

  Status Send(std::span<const uint8_t> bytes, std::chrono::microseconds timeout) override {
    while (!bytes.empty()) {
      // Never blocks in send(): a peer that stops reading fills the buffers,
      // and only the bounded wait may then hold the caller.
      if (Status ready = AwaitQueue(QueueWait::kRoom, timeout); !ready.ok()) return ready;
      // MSG_NOSIGNAL: a peer that went away is an error, not the end of the program.
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        return Status::IoError(Errno("send"));
      }
      bytes = bytes.subspan(static_cast<size_t>(sent));
    }
    return Status::Ok();
  }

  Status WaitUntilSent(std::chrono::microseconds timeout) override { return AwaitQueue(QueueWait::kEmpty, timeout); }

  Result<size_t> Receive(std::span<uint8_t> buffer, std::chrono::microseconds timeout) override {
    if (Status ready = WaitReadable(timeout); !ready.ok()) return ready;
    ssize_t got;
    do {
      got = ::recv(fd_, buffer.data(), buffer.size(), 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return Status::IoError(Errno("recv"));
    if (got == 0) return Status::Unavailable("connection closed by the peer");
    return static_cast<size_t>(got);
  }

  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  enum class QueueWait { kRoom, kEmpty };

  // Bytes sent but not yet acknowledged by the peer.
  Result<int> QueuedBytes() const {
    int queued = 0;
    if (::ioctl(fd_, SIOCOUTQ, &queued) != 0) return Status::IoError(Errno("ioctl SIOCOUTQ"));
    return queued;
  }

  // Waits until the send queue has room (kRoom) or is empty (kEmpty). The
  // time-out counts from the last byte the peer acknowledged: a queue that
  // drains slowly is waited for, one that does not move for `timeout` fails.
  Status AwaitQueue(QueueWait until, std::chrono::microseconds timeout) {
    using Clock = std::chrono::steady_clock;
    auto queued = QueuedBytes();
    if (!queued.ok()) return queued.status();
    int last = *queued;
    auto deadline = Clock::now() + timeout;
    for (;;) {
      if (until == QueueWait::kEmpty && last == 0) return Status::Ok();
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      const auto look = std::clamp<int64_t>(left.count(), 0, kQueueLook.count());
      pollfd pfd{fd_, static_cast<short>(until == QueueWait::kRoom ? POLLOUT : 0), 0};
      int ready;
      do {
        ready = ::poll(&pfd, 1, static_cast<int>(look));
      } while (ready < 0 && errno == EINTR);
      if (ready < 0) return Status::IoError(Errno("poll"));
      // Room, or a failed connection that the send then reports.
      if (ready > 0 && until == QueueWait::kRoom) return Status::Ok();
      if (pfd.revents & (POLLERR | POLLHUP)) return Status::IoError("the connection failed before the peer took every byte");
      queued = QueuedBytes();
      if (!queued.ok()) return queued.status();
      if (*queued < last) {
        last = *queued;
        deadline = Clock::now() + timeout;
      } else if (Clock::now() >= deadline) {
        return Status::TimedOut("the peer took no data within the time-out");
      }
    }
  }

  // Waits at most `timeout` until the connection is readable.
  Status WaitReadable(std::chrono::microseconds timeout) {
    pollfd pfd{fd_, POLLIN, 0};
    // A huge time-out setting waits long, never for ever (poll takes a negative as that).
    const auto ms = std::clamp<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(timeout).count(), 0, INT_MAX);
    int ready;
    do {
      ready = ::poll(&pfd, 1, static_cast<int>(ms));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return Status::IoError(Errno("poll"));
    if (ready == 0) return Status::TimedOut("no data within the time-out");
    return Status::Ok();
  }

  int fd_;
};

class TcpFactory : public SyncSocketFactory {
 public:
  Result<std::unique_ptr<SyncSocket>> Create() override {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Status::IoError(Errno("socket"));
    (void)::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
    return std::unique_ptr<SyncSocket>(std::make_unique<TcpSyncSocket>(fd));
  }
};

}  // namespace

SyncSocketFactory& TcpSocketFactory() {
  static TcpFactory factory;
  return factory;
}

}  // namespace veltrano::trugo::sync
