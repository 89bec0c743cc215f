/*
 * Finds the user's documents folder: an absolute XDG_DOCUMENTS_DIR from user-dirs.dirs, else
 * Documents under HOME, and "" when HOME is unset or the folder is not a directory.
 */
#include "transfer/my_documents.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace veltrano::transfer {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs, "" when not set there.
std::string FromUserDirs(const std::string& home) {
  std::string config = Env("XDG_CONFIG_HOME");
  // A relative or unset XDG_CONFIG_HOME falls back to .config under HOME.
  if (config.empty() || config.front() != '/') config = home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // Only a leading $HOME is expanded: with HOME "/h", "$HOME/Docs" gives "/h/Docs"; a value
    // still relative afterwards gives "".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    return value.empty() || value.front() != '/' ? "" : value;
  }
  return {};
}

}  // namespace

std::string MyDocumentsFolder() {
  const std::string home = Env("HOME");
  if (home.empty()) return {};
  std::string folder = FromUserDirs(home);
  if (folder.empty()) folder = home + "/Documents";
  std::error_code error;
  // The error_code form makes an unreadable path count as not a directory instead of throwing.
  return std::filesystem::is_directory(folder, error) ? folder : std::string();
}

}  // namespace veltrano::transfer
