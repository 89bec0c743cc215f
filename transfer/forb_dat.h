// "forb.dat" in the current directory: the name of the last dial-up entry
// chosen, as raw 8-bit characters without terminator or line end.
#pragma once

#include <string>

namespace veltrano::transfer {

// The remembered name (at most 256 characters); empty when the file is
// missing or cannot be read.
std::string ReadRememberedEntry();

// Rewrites the file with exactly `name`; a failure is skipped silently.
void WriteRememberedEntry(const std::string& name);

}  // namespace veltrano::transfer
