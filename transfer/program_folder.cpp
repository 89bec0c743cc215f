/*
 * Resolves the program folder in this order: a process-wide override, then a non-empty
 * VELTFTP_PROGRAM_FOLDER, then the executable's own folder, each ending in '/'.
 */
#include "transfer/program_folder.h"

#include <cstdlib>
#include <system_error>

namespace veltrano::transfer {
namespace {

std::string& OverrideFolder() {
  static std::string folder;
  return folder;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace

std::filesystem::path ExecutablePath() {
  std::error_code error;
  // On failure this is empty, so ProgramFolder falls back to "/".
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

std::string ProgramFolder() {
  if (!OverrideFolder().empty()) return WithSlash(OverrideFolder());
  if (const char* env = std::getenv("VELTFTP_PROGRAM_FOLDER"); env != nullptr && *env != '\0') {
    return WithSlash(env);
  }
  return WithSlash(ExecutablePath().parent_path().string());
}

void SetProgramFolder(const std::string& folder) { OverrideFolder() = folder; }

std::filesystem::path HerdwiseIniPath() { return ProgramFolder() + "herdwise.ini"; }

}  // namespace veltrano::transfer
