// The serial port of a device link (the tag reader, the I/O links). Only the
// link's worker thread opens and closes it; the screens' writes go through a
// short lock, so a write never meets a port that is being closed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "handheld/devices/serial_port.h"

namespace veltrano::trugo {

// What one read came to.
struct LinkPortRead {
  bool waited = false;     // a port was open and the read waited on it
  bool line_lost = false;  // the read failed: the line is gone
  size_t count = 0;        // bytes read
};

class LinkPort {
 public:
  // Thread only. Opens `name` (closing any port first) with the line speed
  // and time-outs. On failure no port is kept and the result is the link
  // state that names the step: kReaderPortFailed, kReaderSettingsRefused or
  // kReaderTimeoutsRefused.
  std::optional<int16_t> Open(SerialPortOpener* ports, const std::string& name, int baud,
                              const SerialTimeouts& timeouts);
  // Thread only.
  void Close();
  bool is_open() const;

  // Thread only: reads up to buffer.size() bytes within the read time-out.
  LinkPortRead Read(std::span<uint8_t> buffer);
  // Any thread: writes all bytes in one call; false when there is no port or
  // they did not all go out. `last_write` takes `now` when a port is there.
  bool Write(std::span<const uint8_t> bytes, std::atomic<uint32_t>& last_write, uint32_t now);
  // Drops what the device sent and nobody has read yet.
  void DiscardInput();

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<SerialPort> port_;
};

}  // namespace veltrano::trugo
