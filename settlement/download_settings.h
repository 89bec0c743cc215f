// "download.dat", the stored choices of the download window: seven text
// lines (see docs/download-dat.md). The password line is protected with the
// per-user data protector; a line that cannot be unprotected is taken as a
// plain-text password written by earlier versions.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/status.h"
#include "platform/dpapi/data_protector.h"

namespace veltrano::settlement {

inline constexpr char kSettingsFileName[] = "download.dat";

enum class Slaughterhouse { kNone = 0, kDanishCrown = 1, kTican = 2, kBrorup = 3 };

// All texts are 8-bit (ANSI) bytes as stored.
struct DownloadSettings {
  std::string se_number;
  std::string password;
  bool remember_password = true;  // "Gem kodeord"
  std::string period_start;       // ddmmyy
  std::string period_end;         // ddmmyy
  Slaughterhouse slaughterhouse = Slaughterhouse::kNone;
  std::string user_id;
};

// What the window starts with: the file's values as the window takes them
// (line 5, the previous end, becomes the new start; the end is left empty
// for the caller to set to yesterday). Without a file: the defaults, with
// "Gem kodeord" checked and no slaughterhouse chosen. `protector` may be null
// (then line 2 is read as plain text).
DownloadSettings LoadDownloadSettings(const std::filesystem::path& path, const dpapi::DataProtector* protector);

// Writes the seven lines. The password goes only protected: when it should
// be remembered but cannot be protected (no protector), line 2 stays empty
// and the returned status says why. With no slaughterhouse chosen, line 6
// holds 1 (Danish Crown), the service a download then uses.
Status SaveDownloadSettings(const std::filesystem::path& path, const DownloadSettings& settings,
                            const dpapi::DataProtector* protector);

}  // namespace veltrano::settlement
