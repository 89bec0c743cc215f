/*
 * Reads the mail folder from the registry, builds the program path from it and, when asked, starts
 * that program. RunMailLauncher picks one of four result texts, writes it to the log and returns
 * it.
 */
#include "maillauncher/mail_launcher.h"

#include <cstdio>

#include "platform/process/process.h"

namespace veltrano::maillauncher {

std::string ReadMailFolder(const registry::Registry& registry) {
  const auto value = registry.QueryValue(kMailKey, kMailFolderValue);
  if (!value.ok() || !value->has_value() || (*value)->type != registry::ValueType::kString) return {};
  return (*value)->text;
}

std::string MailProgramPath(const std::string& folder) {
  std::string path = folder + kMailProgram;
  if (path.find('/') == std::string::npos) path = "./" + path;
  return path;
}

std::string RunMailLauncher(bool start_requested, const registry::Registry& registry,
                            const std::filesystem::path& log_file, const ProgramStarter& start) {
  const std::string folder = ReadMailFolder(registry);
  std::string result;
  // An empty folder wins over a start request, so a run with an argument but no folder still
  // yields "1".
  if (folder.empty()) {
    result = "1";
  } else if (!start_requested) {
    result = "0\n" + folder + "\n";
  } else {
    result = start(MailProgramPath(folder)).ok() ? "0" : "2";
  }
  // "w" truncates, so a longer older log leaves no tail behind; "e" opens the file close-on-exec.
  if (FILE* log = std::fopen(log_file.c_str(), "we"); log != nullptr) {
    std::fwrite(result.data(), 1, result.size(), log);
    std::fclose(log);
  }
  return result;
}

Status StartProgram(const std::string& path) { return process::StartDetached({path}); }

}  // namespace veltrano::maillauncher
