/*
 * Opens a raw pseudo-terminal pair and serves its master side on a background thread. Serve reads
 * what the handheld wrote, appends it to a shared log and feeds each byte to the responder,
 * sending the joined answers back. Send, Received and WaitFor are for the test thread. The log and
 * responder share one mutex.
 */
#include "testing/tagreader/pty_reader_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace veltrano::tagreader {

PtyPair::PtyPair() {
  char name[256] = {};
  termios raw{};
  ::cfmakeraw(&raw);
  // Raw mode turns off echo and CR/LF translation, so bytes cross the pair exactly as the script
  // writes them.
  if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
    // On failure both ends stay -1, so ok() reports false and Serve returns at once.
    master_ = slave_ = -1;
    return;
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  slave_path_ = name;
}

PtyPair::~PtyPair() {
  CloseMaster();
  if (slave_ >= 0) ::close(slave_);
}

void PtyPair::CloseMaster() {
  if (master_ >= 0) ::close(master_);
  // Setting -1 makes Serve stop on its next turn and keeps the destructor from closing the
  // descriptor twice.
  master_ = -1;
}

// thread_ is the last member declared, so the thread starts only after pty_, responder_ and the
// mutex exist.
ScriptedReaderPeer::ScriptedReaderPeer(PtyPair& pty, Responder responder)
    : pty_(pty), responder_(std::move(responder)), thread_([this] { Serve(); }) {}

ScriptedReaderPeer::~ScriptedReaderPeer() {
  // Serve checks stop_ after each poll of at most 20 ms, so the join waits about that long.
  stop_ = true;
  thread_.join();
}

void ScriptedReaderPeer::SetResponder(Responder responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

void ScriptedReaderPeer::Send(const std::string& bytes) {
  size_t sent = 0;
  // Partial writes are resumed, and EINTR and EAGAIN are retried; any other error drops the rest
  // of the bytes.
  while (sent < bytes.size() && pty_.master() >= 0) {
    const ssize_t n = ::write(pty_.master(), bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

std::string ScriptedReaderPeer::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

bool ScriptedReaderPeer::WaitFor(const std::function<bool(const std::string&)>& done,
                                 std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done(Received())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last check after the deadline, so a match that arrives just at the end still counts.
  return done(Received());
}

void ScriptedReaderPeer::Serve() {
  while (!stop_) {
    const int fd = pty_.master();
    if (fd < 0) return;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    unsigned char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      // A failed or empty read after poll backs off 5 ms instead of spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    std::string answer;
    {
      // Logging and answering happen under the same lock, so SetResponder cannot swap the
      // responder midway through one read.
      std::lock_guard lock(mutex_);
      received_.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
      if (responder_) {
        for (ssize_t i = 0; i < n; ++i) answer += responder_(buffer[i]);
      }
    }
    // Sent after the lock is released, so a slow write does not block Received or WaitFor.
    if (!answer.empty()) Send(answer);
  }
}

}  // namespace veltrano::tagreader
