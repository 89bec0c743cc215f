// The error that leaves an automation method: the frame writes
// "ERROR: " + what() to the trace log and replies with the D-Bus error
// "Veltrano.Error.Exception" carrying what() as its description.
#pragma once

#include <stdexcept>
#include <string>

namespace veltrano::transfer {

class AutomationError : public std::runtime_error {
 public:
  explicit AutomationError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace veltrano::transfer
