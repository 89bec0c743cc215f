/*
 * Keeps a link's serial port behind a mutex. Open builds and configures a new port outside the
 * lock and stores it only once every step has succeeded. Read copies the pointer under the lock
 * and then reads without holding it, so a long read does not block writers. Write and DiscardInput
 * hold the lock for the whole call, so Close cannot reset the port in the middle of a write.
 */
#include "handheld/devices/link_port.h"

#include "handheld/devices/reader_types.h"

namespace veltrano::trugo {

std::optional<int16_t> LinkPort::Open(SerialPortOpener* ports, const std::string& name, int baud,
                                      const SerialTimeouts& timeouts) {
  Close();
  // A null opener is treated like a port that cannot be opened, giving kReaderPortFailed.
  auto opened = ports ? ports->Open(name) : Result<std::unique_ptr<SerialPort>>(Status::Unavailable("no serial ports"));
  if (!opened.ok()) return kReaderPortFailed;
  std::unique_ptr<SerialPort> port = std::move(opened).value();
  SerialLineSettings line;
  line.baud = baud;
  // On either refusal the local `port` goes out of scope and is destroyed, so a half-configured
  // port is never kept.
  if (!port->Configure(line).ok()) return kReaderSettingsRefused;
  if (!port->SetTimeouts(timeouts).ok()) return kReaderTimeoutsRefused;
  std::lock_guard lock(mutex_);
  port_ = std::move(port);
  return std::nullopt;
}

void LinkPort::Close() {
  std::lock_guard lock(mutex_);
  port_.reset();
}

bool LinkPort::is_open() const {
  std::lock_guard lock(mutex_);
  return port_ != nullptr;
}

LinkPortRead LinkPort::Read(std::span<uint8_t> buffer) {
  SerialPort* port;
  {
    std::lock_guard lock(mutex_);
    port = port_.get();
  }
  if (!port) return {};
  // Only the thread that reads closes the port, so it stays valid meanwhile.
  auto got = port->Read(buffer);
  // `waited` stays true on failure because the read did reach an open port.
  if (!got.ok()) return {.waited = true, .line_lost = true};
  return {.waited = true, .count = *got};
}

bool LinkPort::Write(std::span<const uint8_t> bytes, std::atomic<uint32_t>& last_write, uint32_t now) {
  std::lock_guard lock(mutex_);
  if (!port_) return false;
  // The time is recorded before the write, so it is updated even when the write then fails or
  // sends only part of the bytes.
  last_write = now;
  auto sent = port_->Write(bytes);
  return sent.ok() && *sent == bytes.size();
}

void LinkPort::DiscardInput() {
  std::lock_guard lock(mutex_);
  if (port_) port_->DiscardInput();
}

}  // namespace veltrano::trugo
