// Where the controller is: "NetIpccIpccSettings.ini", section SocketSettings,
// in our stand-in for the Windows folder (see docs/veltipcc.md). Only read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace veltrano::feedlink {

inline constexpr char kSettingsFileName[] = "NetIpccIpccSettings.ini";

struct LinkSettings {
  std::string host = "127.0.0.1";   // IpccIpAddress, at most 99 characters
  int32_t port = 5103;              // IpccIpPort
};

// $VELTRANO_WINDOWS_DIR when set, else $XDG_CONFIG_HOME/veltrano (with
// ~/.config for an unset XDG_CONFIG_HOME).
std::filesystem::path WindowsFolder();

// WindowsFolder() / kSettingsFileName.
std::filesystem::path SettingsFile();

// The settings of `file`; defaults for a missing file, section or key.
LinkSettings ReadLinkSettings(const std::filesystem::path& file);

}  // namespace veltrano::feedlink
