// The main menu's file backup: copies every file of the data location into a
// folder the user named, so the set can be restored by copying it back.
#pragma once

#include <filesystem>

#include "platform/base/status.h"

namespace veltrano::trugo {

// Creates `target` (and its parents) and copies each regular file of
// `data_folder` into it. Never overwrites: a file of the same name already in
// `target` fails the backup, as does any copy error. Files copied before a
// failure stay. REQUIRES: the data files are closed.
Status BackUpDataFiles(const std::filesystem::path& data_folder, const std::filesystem::path& target);

}  // namespace veltrano::trugo
