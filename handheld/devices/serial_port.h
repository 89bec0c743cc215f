// The serial port of a reader, behind a small interface so that tests can
// put a scripted port in its place. Stands in for the handheld's serial
// ports ("COM8:", "BTC1:") with their comm state and time-outs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/base/status.h"

namespace veltrano::trugo {

// The line settings a reader port is given. Everything not named here is
// fixed: 8 data bits, no parity, one stop bit, binary, no flow control of any
// kind, DTR and RTS on, null bytes kept.
struct SerialLineSettings {
  int baud = 38400;
};

// Time-outs in milliseconds, in the shape of the handheld's comm time-outs.
// A read of n bytes ends when all n arrived or after
// read_total_per_byte * n + read_total_constant ms; the interval time-out is
// never used by the readers (kNoInterval).
struct SerialTimeouts {
  static constexpr uint32_t kNoInterval = 0xFFFFFFFF;
  uint32_t read_interval = kNoInterval;
  uint32_t read_total_per_byte = 25;
  uint32_t read_total_constant = 200;
  uint32_t write_total_per_byte = 25;
  uint32_t write_total_constant = 100;

  uint32_t ReadBound(size_t n) const { return read_total_per_byte * static_cast<uint32_t>(n) + read_total_constant; }
  uint32_t WriteBound(size_t n) const { return write_total_per_byte * static_cast<uint32_t>(n) + write_total_constant; }
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // kInvalidArgument / kIoError when the port refuses them.
  virtual Status Configure(const SerialLineSettings& settings) = 0;
  virtual Status SetTimeouts(const SerialTimeouts& timeouts) = 0;

  // Reads up to buffer.size() bytes within the read time-out; returns how
  // many arrived (0 = nothing in time). kUnavailable when the line is gone
  // (hang-up): reading again would fail at once.
  virtual Result<size_t> Read(std::span<uint8_t> buffer) = 0;

  // Writes all bytes in one call within the write time-out; returns how many
  // went out.
  virtual Result<size_t> Write(std::span<const uint8_t> bytes) = 0;

  // Drops what has arrived and was not read yet.
  virtual void DiscardInput() {}
};

// Opens ports by their device name.
class SerialPortOpener {
 public:
  virtual ~SerialPortOpener() = default;
  // The port, opened for reading and writing and not shared; kNotFound or
  // kInvalidArgument for a name that names no usable port.
  virtual Result<std::unique_ptr<SerialPort>> Open(const std::string& name) = 0;
};

}  // namespace veltrano::trugo
