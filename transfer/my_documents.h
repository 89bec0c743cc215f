// The user's documents folder (the XDG documents directory).
#pragma once

#include <string>

namespace veltrano::transfer {

// XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (with $HOME
// expanded), else $HOME/Documents; empty when that folder does not exist.
std::string MyDocumentsFolder();

}  // namespace veltrano::transfer
