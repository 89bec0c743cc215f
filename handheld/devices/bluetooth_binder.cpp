/*
 * Checks and formats Bluetooth device addresses, turns the utility's exit codes into message text,
 * and runs the connection utility as a child process. Bind starts the program with the address as
 * its own argument and then loops. Each pass waits up to check_every_ for the child to end, then
 * asks `cancelled`, then checks the time against bound_. Whichever comes first gives the result.
 */
#include "handheld/devices/bluetooth_binder.h"

#include <cctype>

#include "platform/process/process.h"

namespace veltrano::trugo {
namespace {

// The cast to unsigned char keeps a negative char from reaching std::isxdigit, where it would be
// undefined behaviour.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool IsBluetoothAddress(std::string_view address) {
  if (address.size() == 12) {
    for (char c : address) {
      if (!IsHex(c)) return false;
    }
    return true;
  }
  // The separated form is exactly 17 characters, for example "00:11:22:AA:BB:CC".
  if (address.size() != 17) return false;
  for (size_t i = 0; i < address.size(); ++i) {
    // Positions 2, 5, 8, 11 and 14 (i % 3 == 2) must be ':'; every other position must be a hex
    // digit.
    const bool separator = i % 3 == 2;
    if (separator ? address[i] != ':' : !IsHex(address[i])) return false;
  }
  return true;
}

std::string BluetoothCommandLine(std::string_view address) {
  return "dev=" + std::string(address) + " svctype=SPP";
}

std::string BluetoothExitText(int exit_code) {
  switch (exit_code) {
    case 1: return "Syntax error";
    case 2: return "Unable to connect to the Bluetooth stack";
    case 3: return "Device not found";
    case 4: return "Requested connection service not available";
    case 5: return "More than one SPP service available";
    case 6: return "Error during connection";
    case 7: return "Timed out waiting for connection to complete";
    case 8: return "Program terminated when Bluetooth radio was turned off";
    // Codes outside 1 to 8 get a generic text, for example 42 gives "Bluetooth connection failed
    // (exit code 42)".
    default: return "Bluetooth connection failed (exit code " + std::to_string(exit_code) + ")";
  }
}

BluetoothBindResult ProcessBluetoothBinder::Bind(const std::string& address, const std::function<bool()>& cancelled) {
  auto child = process::ChildProcess::Start({program_.string(), "dev=" + address, "svctype=SPP"});
  if (!child.ok()) return {BluetoothBindResult::kNotStarted, 0};
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    const process::WaitResult waited = child->Wait(check_every_);
    if (waited.outcome == process::Outcome::kExited) return {BluetoothBindResult::kExited, waited.exit_code};
    if (waited.outcome == process::Outcome::kSignalled) {
      // Ended without an exit code: a failed connection.
      return {BluetoothBindResult::kExited, 128 + waited.exit_code};
    }
    if (cancelled && cancelled()) {
      child->Stop(std::chrono::milliseconds(500));
      return {BluetoothBindResult::kCancelled, 0};
    }
    // The bound is only checked after a wait, so a run can go on up to one check_every_ past
    // bound_.
    if (std::chrono::steady_clock::now() - started >= bound_) {
      child->Stop(std::chrono::milliseconds(500));
      return {BluetoothBindResult::kTimedOut, 0};
    }
  }
}

}  // namespace veltrano::trugo
