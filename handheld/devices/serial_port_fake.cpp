/*
 * Implements the scripted line and the port objects over it. The line holds a queue of bytes to
 * read and a record of bytes written, both guarded by one mutex. Each FakeSerialPort opened on a
 * name shares that line, checks the line's fault flags first and then forwards to it. The test
 * therefore drives the far side through the line while the code under test sees only SerialPort.
 */
#include "handheld/devices/serial_port_fake.h"

#include <chrono>
#include <thread>

namespace veltrano::trugo {

void FakeSerialLine::Feed(const std::vector<uint8_t>& bytes) {
  std::lock_guard lock(mutex_);
  incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> FakeSerialLine::TakeWritten() {
  std::lock_guard lock(mutex_);
  return std::exchange(written_, {});
}

std::string FakeSerialLine::TakeWrittenText() {
  const auto bytes = TakeWritten();
  return std::string(bytes.begin(), bytes.end());
}

size_t FakeSerialLine::pending() const {
  std::lock_guard lock(mutex_);
  return incoming_.size();
}

void FakeSerialLine::SetResponder(std::function<void(const std::vector<uint8_t>&, FakeSerialLine&)> responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

size_t FakeSerialLine::Read(std::span<uint8_t> buffer) {
  size_t got = 0;
  {
    std::lock_guard lock(mutex_);
    while (got < buffer.size() && !incoming_.empty()) {
      buffer[got++] = incoming_.front();
      incoming_.pop_front();
    }
  }
  // A short read stands for a read that waited out its whole time-out: with a clock, the clock
  // moves on by ReadBound of the size asked for, e.g. 25 * 1 + 200 = 225 ms for one byte at the
  // default time-outs.
  if (got < buffer.size()) {
    if (clock_) {
      clock_->Advance(timeouts.ReadBound(buffer.size()));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a real thread must not spin on it
    }
  }
  return got;
}

void FakeSerialLine::Write(std::span<const uint8_t> bytes) {
  std::function<void(const std::vector<uint8_t>&, FakeSerialLine&)> responder;
  {
    std::lock_guard lock(mutex_);
    written_.insert(written_.end(), bytes.begin(), bytes.end());
    // The responder is copied under the lock and called only after the lock is released, because a
    // responder that Feeds an answer takes the same non-recursive mutex.
    responder = responder_;
  }
  if (responder) responder(std::vector<uint8_t>(bytes.begin(), bytes.end()), *this);
}

Status FakeSerialPort::Configure(const SerialLineSettings& settings) {
  if (line_->refuse_line_settings) return Status::IoError("refused");
  line_->baud = settings.baud;
  return Status::Ok();
}

Status FakeSerialPort::SetTimeouts(const SerialTimeouts& timeouts) {
  if (line_->refuse_timeouts) return Status::IoError("refused");
  line_->timeouts = timeouts;
  return Status::Ok();
}

Result<size_t> FakeSerialPort::Read(std::span<uint8_t> buffer) {
  if (line_->hung_up) return Status::Unavailable("hung up");
  return line_->Read(buffer);
}

Result<size_t> FakeSerialPort::Write(std::span<const uint8_t> bytes) {
  if (line_->hung_up) return Status::Unavailable("hung up");
  line_->Write(bytes);
  return bytes.size();
}

Result<std::unique_ptr<SerialPort>> FakePortOpener::Open(const std::string& name) {
  const auto it = lines_.find(name);
  if (it == lines_.end()) return Status::NotFound("no such port: " + name);
  // Each Open makes a new port on the same shared line and counts it in opened; open_ports follows
  // only the ports still alive.
  ++it->second->opened;
  return std::unique_ptr<SerialPort>(new FakeSerialPort(it->second));
}

}  // namespace veltrano::trugo
