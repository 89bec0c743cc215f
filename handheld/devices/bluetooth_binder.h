// Binding a Bluetooth reader as a serial port with the system's connection
// utility (on the handheld "\Windows\BTConnect.exe"). The utility is started
// with an argument vector, never through a shell: the program, then
// "dev=<address>" as one argument, then "svctype=SPP". Its exit code says
// how the binding went.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace veltrano::trugo {

// Where the program may name another connection utility: string value
// "Utility" (a program path).
inline constexpr std::string_view kBluetoothUtilityKey = "HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\Bluetooth";

// Whether `address` is a Bluetooth device address: six hexadecimal pairs
// separated by ':' ("00:11:22:AA:BB:CC"), or twelve hexadecimal digits.
bool IsBluetoothAddress(std::string_view address);

// The utility's arguments as one text ("dev=<address> svctype=SPP"); the
// caption of the message that reports a failed binding.
std::string BluetoothCommandLine(std::string_view address);

// The text of a non-zero exit code of the utility.
std::string BluetoothExitText(int exit_code);

struct BluetoothBindResult {
  enum Outcome {
    kExited,      // exit_code holds the utility's exit code
    kNotStarted,  // the utility could not be started
    kTimedOut,    // it ran past the bound and was stopped
    kCancelled,   // the caller gave up waiting (the link is being ended)
  };
  Outcome outcome = kExited;
  int exit_code = 0;
};

class BluetoothBinder {
 public:
  virtual ~BluetoothBinder() = default;
  // Runs the utility for `address` and waits for it. `cancelled` is asked
  // between the checks; true stops the utility.
  // REQUIRES: IsBluetoothAddress(address).
  virtual BluetoothBindResult Bind(const std::string& address, const std::function<bool()>& cancelled) = 0;
};

// Runs `program` as a child process, checks it every `check_every` and stops
// it after `bound`.
class ProcessBluetoothBinder : public BluetoothBinder {
 public:
  explicit ProcessBluetoothBinder(std::filesystem::path program,
                                  std::chrono::milliseconds bound = std::chrono::seconds(60),
                                  std::chrono::milliseconds check_every = std::chrono::milliseconds(100))
      : program_(std::move(program)), bound_(bound), check_every_(check_every) {}

  BluetoothBindResult Bind(const std::string& address, const std::function<bool()>& cancelled) override;

 private:
  std::filesystem::path program_;
  std::chrono::milliseconds bound_;
  std::chrono::milliseconds check_every_;
};

}  // namespace veltrano::trugo
