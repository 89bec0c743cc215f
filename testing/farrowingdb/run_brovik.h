// Runs the brovik program as Herdwise starts it, for the import's tests.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/status.h"
#include "platform/process/process.h"

namespace veltrano::farrowingdb {

// How the run gets its window: on the offscreen platform, or without any
// display (the application cannot start).
enum class Display { kOffscreen, kNone };

// Runs `program` on `registration_folder` in `working_directory` (where it
// writes brovik.log), with herdwise.ini taken from `program_folder`; gives it
// a minute.
Result<process::WaitResult> RunBrovik(const std::filesystem::path& program, const std::filesystem::path& program_folder,
                                      const std::filesystem::path& working_directory,
                                      const std::string& registration_folder, Display display = Display::kOffscreen);

}  // namespace veltrano::farrowingdb
