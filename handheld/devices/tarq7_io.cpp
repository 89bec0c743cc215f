/*
 * Reads the device's bytes on the link thread one at a time, counts heartbeat bytes and builds
 * printable characters into a line. On CR it copies the line under line_mutex_ before posting
 * WM_IO_LINE, so the owner's line() call sees the whole line.
 */
#include "handheld/devices/tarq7_io.h"

namespace veltrano::trugo {

Tarq7IO::Tarq7IO(ReaderServices services) : IoLink(std::move(services), "Tarq7IO", "Tarq7IO") {}

Tarq7IO::~Tarq7IO() { EndThread(); }

bool Tarq7IO::SendByte(uint8_t byte) { return WriteBytes(std::span<const uint8_t>(&byte, 1)); }

// Example: 0x05 goes out as 0x85, and 0x85 also goes out as 0x85.
bool Tarq7IO::SendCode(uint8_t byte) { return SendByte(static_cast<uint8_t>((byte & 0x7F) | 0x80)); }

std::string Tarq7IO::line() const {
  std::lock_guard lock(line_mutex_);
  return line_;
}

void Tarq7IO::OnClosed() { building_.clear(); }

void Tarq7IO::PollReady() {
  const std::optional<uint8_t> byte = ReadByte();
  if (!byte) return;
  if (*byte == kHeartbeat) {
    ++heartbeats_;
    return;
  }
  // The length is checked before the byte is looked at: once 41 characters are built, the next
  // byte, even a CR, is thrown away with them.
  if (building_.size() > kMaxLine) {
    // An over-long line: cut here, this byte with it; what follows is a new line.
    building_.clear();
    return;
  }
  if (*byte == '\r') {
    {
      std::lock_guard lock(line_mutex_);
      line_ = building_;
    }
    building_.clear();
    Post(ui::WM_IO_LINE);
  } else if (*byte >= 0x20) {
    building_.push_back(static_cast<char>(*byte));
  }
}

}  // namespace veltrano::trugo
