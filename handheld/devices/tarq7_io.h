// Tarq7IO: the Bluetooth input/output device that sends text lines (ended by
// CR) and a heartbeat character '@', and takes single-byte commands. Each
// complete line reaches the owner window as WM_IO_LINE; the owner then reads
// line(). See docs/io_links.md.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "handheld/devices/io_link.h"

namespace veltrano::trugo {

class Tarq7IO final : public IoLink {
 public:
  // Lines of at most this many characters are delivered; a longer one is
  // dropped with the byte that would make it longer.
  static constexpr size_t kMaxLine = 40;
  static constexpr uint8_t kHeartbeat = '@';

  explicit Tarq7IO(ReaderServices services);
  ~Tarq7IO() override;

  // Writes one byte in state 2 or higher.
  bool SendByte(uint8_t byte);
  // As SendByte, with the top bit set.
  bool SendCode(uint8_t byte);

  int32_t heartbeat_count() const { return heartbeats_.load(); }
  void ResetHeartbeatCount() { heartbeats_ = 0; }
  // The last complete line.
  std::string line() const;

 protected:
  void PollReady() override;
  void OnClosed() override;

 private:
  std::atomic<int32_t> heartbeats_{0};
  mutable std::mutex line_mutex_;
  std::string line_;
  std::string building_;  // the thread's own
};

}  // namespace veltrano::trugo
