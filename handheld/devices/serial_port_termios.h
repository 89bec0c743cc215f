// Reader ports on termios. The handheld's port names ("COM8:", "BTC1:") map
// to device paths through the registry key kSerialPortMapKey, one string
// value per name:  "COM8:"="/dev/rfcomm0". Only names of those two forms that
// the table lists are opened, and only when the path is a terminal.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "handheld/devices/serial_port.h"
#include "platform/registry/registry.h"

namespace veltrano::trugo {

inline constexpr std::string_view kSerialPortMapKey = "HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\SerialPorts";

// Whether `name` has the form "COMn:" or "BTCn:" (n one or two digits;
// upper case, as the set-up screen stores it).
bool IsReaderPortName(std::string_view name);

// The device path a port name maps to. kInvalidArgument for a name of
// another form, kNotFound for a name the table does not list, and
// kInvalidArgument for a mapped path that is not absolute.
Result<std::filesystem::path> MapReaderPortName(const registry::Registry& registry, std::string_view name);

class TermiosSerialPort : public SerialPort {
 public:
  // Opens the device for reading and writing, without making it the
  // controlling terminal, and takes an exclusive lock on it (not shared).
  // kInvalidArgument when the path is not a terminal; kUnavailable when
  // another process holds the port.
  static Result<std::unique_ptr<TermiosSerialPort>> OpenPath(const std::filesystem::path& path);

  ~TermiosSerialPort() override;
  TermiosSerialPort(const TermiosSerialPort&) = delete;
  TermiosSerialPort& operator=(const TermiosSerialPort&) = delete;

  Status Configure(const SerialLineSettings& settings) override;
  Status SetTimeouts(const SerialTimeouts& timeouts) override;
  Result<size_t> Read(std::span<uint8_t> buffer) override;
  Result<size_t> Write(std::span<const uint8_t> bytes) override;
  void DiscardInput() override;

 private:
  explicit TermiosSerialPort(int fd) : fd_(fd) {}
  int fd_;
  SerialTimeouts timeouts_;
};

// Opens ports by their handheld names through the registry's table.
class TermiosPortOpener : public SerialPortOpener {
 public:
  explicit TermiosPortOpener(registry::Registry registry) : registry_(std::move(registry)) {}
  Result<std::unique_ptr<SerialPort>> Open(const std::string& name) override;

 private:
  registry::Registry registry_;
};

}  // namespace veltrano::trugo
