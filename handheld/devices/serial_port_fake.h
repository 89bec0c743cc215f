// A scripted serial port for tests of the reader steps without a thread:
// bytes the "reader" sends wait in a queue, bytes the handheld writes are
// recorded, and a read that finds too few bytes moves a manual clock on by
// the port's read time-out, as the real port would have waited.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "handheld/devices/serial_port.h"
#include "platform/base/clock.h"

namespace veltrano::trugo {

// A clock that only moves when told; safe to move from several threads.
class ManualTickClock : public Clock {
 public:
  LocalTime Now() const override { return LocalTime{}; }
  uint64_t TickMs() const override { return tick_.load(); }
  void Advance(uint64_t ms) { tick_ += ms; }

 private:
  std::atomic<uint64_t> tick_{1000000};
};

// The far side of a fake port, shared by the test and the port object.
class FakeSerialLine {
 public:
  explicit FakeSerialLine(ManualTickClock* clock = nullptr) : clock_(clock) {}

  // Bytes for the handheld to read.
  void Feed(const std::vector<uint8_t>& bytes);
  void Feed(const std::string& bytes) { Feed(std::vector<uint8_t>(bytes.begin(), bytes.end())); }
  // Everything written so far, and clears the record.
  std::vector<uint8_t> TakeWritten();
  std::string TakeWrittenText();
  size_t pending() const;
  // Called after each write with the written bytes; may Feed an answer.
  void SetResponder(std::function<void(const std::vector<uint8_t>& written, FakeSerialLine& line)> responder);

  // Faults.
  bool refuse_line_settings = false;
  bool refuse_timeouts = false;
  std::atomic<bool> hung_up{false};

  // What the port was given.
  std::atomic<int> baud{0};
  SerialTimeouts timeouts;
  std::atomic<int> opened{0};
  std::atomic<int> open_ports{0};

  // Used by FakeSerialPort.
  size_t Read(std::span<uint8_t> buffer);
  void Write(std::span<const uint8_t> bytes);

 private:
  ManualTickClock* clock_;
  mutable std::mutex mutex_;
  std::deque<uint8_t> incoming_;
  std::vector<uint8_t> written_;
  std::function<void(const std::vector<uint8_t>&, FakeSerialLine&)> responder_;
};

class FakeSerialPort : public SerialPort {
 public:
  explicit FakeSerialPort(std::shared_ptr<FakeSerialLine> line) : line_(std::move(line)) { ++line_->open_ports; }
  ~FakeSerialPort() override { --line_->open_ports; }
  Status Configure(const SerialLineSettings& settings) override;
  Status SetTimeouts(const SerialTimeouts& timeouts) override;
  Result<size_t> Read(std::span<uint8_t> buffer) override;
  Result<size_t> Write(std::span<const uint8_t> bytes) override;

 private:
  std::shared_ptr<FakeSerialLine> line_;
};

class FakePortOpener : public SerialPortOpener {
 public:
  void Add(const std::string& name, std::shared_ptr<FakeSerialLine> line) { lines_[name] = std::move(line); }
  Result<std::unique_ptr<SerialPort>> Open(const std::string& name) override;

 private:
  std::map<std::string, std::shared_ptr<FakeSerialLine>> lines_;
};

}  // namespace veltrano::trugo
