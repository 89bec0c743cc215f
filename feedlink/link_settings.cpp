/*
 * Finds the settings file and reads the controller's host and port from its SocketSettings
 * section, falling back to the LinkSettings defaults.
 */
#include "feedlink/link_settings.h"

#include <cstdlib>

#include "platform/profile/profile.h"

namespace veltrano::feedlink {
namespace {

constexpr char kSection[] = "SocketSettings";
constexpr uint32_t kHostBufferSize = 100;

}  // namespace

std::filesystem::path WindowsFolder() {
  const char* windows = std::getenv("VELTRANO_WINDOWS_DIR");
  // An empty variable counts as unset.
  if (windows != nullptr && *windows != '\0') return windows;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over, as the XDG base directory rules ask.
  if (config != nullptr && std::filesystem::path(config).is_absolute()) {
    return std::filesystem::path(config) / "veltrano";
  }
  const char* home = std::getenv("HOME");
  // With HOME unset as well, the folder becomes /.config/veltrano.
  return std::filesystem::path(home != nullptr ? home : "/") / ".config" / "veltrano";
}

std::filesystem::path SettingsFile() { return WindowsFolder() / kSettingsFileName; }

LinkSettings ReadLinkSettings(const std::filesystem::path& file) {
  LinkSettings settings;
  char host[kHostBufferSize];
  // The default host is passed as the fallback, and the buffer keeps at most 99 characters plus
  // the terminating zero.
  profile::GetPrivateProfileString(kSection, "IpccIpAddress", settings.host, host, kHostBufferSize, file);
  settings.host = host;
  settings.port = profile::GetPrivateProfileInt(kSection, "IpccIpPort", settings.port, file);
  return settings;
}

}  // namespace veltrano::feedlink
