// Reading a file that someone else names (a report script's letterhead
// picture): only a regular file is opened, and only up to a size. A FIFO
// would block the reader for ever, a device such as /dev/zero never ends,
// and a huge file would be read whole before any other limit is looked at.
// Each reason starts with `subject`, the caller's name for the file
// ("picture \"logo.emf\" is not a regular file").
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/base/status.h"

namespace veltrano::transfer {

// Checks, without opening it, that `file` (after symbolic links) is a
// regular file of 1 to `max_bytes` bytes: kNotFound when it does not exist,
// kIoError when it cannot be looked at, kInvalidArgument when it is no
// regular file, kCorruption when it is empty or larger.
Status CheckRegularFile(const std::filesystem::path& file, size_t max_bytes, const std::string& subject);

// The content of `file`, with the checks of CheckRegularFile made again on
// the file actually opened (it may have been replaced in between) and a
// read that stops after `max_bytes` + 1 bytes (it may have grown).
Result<std::string> ReadRegularFile(const std::filesystem::path& file, size_t max_bytes, const std::string& subject);

}  // namespace veltrano::transfer
