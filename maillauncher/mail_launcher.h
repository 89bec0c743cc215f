// Quillet's one job: find the folder of the mail program "TavroSmtp.exe"
// through the registry value "Main Dir" under
// HKEY_LOCAL_MACHINE\SOFTWARE\TavroSys, start the program when asked, and
// leave the result in the log "quillet.log" for Herdwise to read:
//   "1"                    no folder (key or value missing, or not text)
//   "0\n<folder>\n"        folder found, start not asked
//   "0"                    folder found, the program started
//   "2"                    folder found, the program could not be started
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/status.h"
#include "platform/registry/registry.h"

namespace veltrano::maillauncher {

inline constexpr char kMailKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\TavroSys";
inline constexpr char kMailFolderValue[] = "Main Dir";
inline constexpr char kMailProgram[] = "TavroSmtp.exe";
inline constexpr char kResultLogName[] = "quillet.log";

// Starts a program from its path without waiting for it.
using ProgramStarter = std::function<Status(const std::string& path)>;

// The folder as registered; empty when the key or value is missing, the
// registry cannot be read, or the value is not text.
std::string ReadMailFolder(const registry::Registry& registry);

// The program's path: the folder followed directly by the program name (no
// separator is added). A path without any "/" is taken in the current
// folder, never looked up in PATH.
std::string MailProgramPath(const std::string& folder);

// The whole run. The log is created anew; when it cannot be written the run
// goes on all the same. Returns the log's contents.
std::string RunMailLauncher(bool start_requested, const registry::Registry& registry,
                            const std::filesystem::path& log_file, const ProgramStarter& start);

// Starts `path` detached (posix_spawn, no shell, no arguments).
Status StartProgram(const std::string& path);

}  // namespace veltrano::maillauncher
