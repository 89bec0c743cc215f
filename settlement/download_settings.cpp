/*
 * Reads and writes download.dat, a file of text lines with CR LF ends. Loading maps the lines to
 * DownloadSettings: a missing line or file gives empty fields, and the password is unprotected
 * when possible, otherwise kept as stored. Saving writes the lines in a fixed order and protects
 * the password. The returned status reports a password that could not be stored, unless a write
 * error replaces it.
 */
#include "settlement/download_settings.h"

#include <fstream>

#include "settlement/supplier_list.h"
#include "settlement/text_file.h"

namespace veltrano::settlement {

DownloadSettings LoadDownloadSettings(const std::filesystem::path& path, const dpapi::DataProtector* protector) {
  DownloadSettings settings;
  if (path.empty()) return settings;
  // Lines are read whole: a protected password is longer than the 99
  // characters earlier versions allowed a line.
  Result<TextLines> file = ReadTextLines(path);
  if (!file.ok()) return settings;
  // Lines are numbered from 1, and a number past the end gives an empty string. For a two-line
  // file, line(5) is "".
  auto line = [&](size_t n) { return n <= file->lines.size() ? file->lines[n - 1] : std::string(); };

  settings.se_number = line(1);
  std::string stored = line(2);
  settings.remember_password = !stored.empty();
  if (!stored.empty() && protector != nullptr) {
    Result<std::string> plain = protector->Unprotect(stored);
    settings.password = plain.ok() ? *plain : stored;
  } else {
    settings.password = stored;
  }
  settings.period_start = line(5);
  // Only 3 and 2 are recognised. Anything else, such as 7 or an empty line, means Danish Crown.
  switch (LeadingNumber(line(6))) {
    case 3:
      settings.slaughterhouse = Slaughterhouse::kBrorup;
      break;
    case 2:
      settings.slaughterhouse = Slaughterhouse::kTican;
      break;
    default:
      settings.slaughterhouse = Slaughterhouse::kDanishCrown;
      break;
  }
  settings.user_id = line(7);
  return settings;
}

Status SaveDownloadSettings(const std::filesystem::path& path, const DownloadSettings& settings,
                            const dpapi::DataProtector* protector) {
  if (path.empty()) return Status::Ok();
  Status result;
  std::string protected_password;
  if (settings.remember_password && !settings.password.empty()) {
    if (protector == nullptr) {
      result = Status::Unavailable("the password was not stored: no key to protect it");
    } else if (Result<std::string> text = protector->Protect(settings.password); text.ok()) {
      protected_password = *text;
    } else {
      result = Status::IoError("the password was not stored: " + text.status().message());
    }
  }
  // kNone is stored as 1, so a reload yields Danish Crown rather than no choice.
  int house = settings.slaughterhouse == Slaughterhouse::kTican    ? 2
              : settings.slaughterhouse == Slaughterhouse::kBrorup ? 3
                                                                   : 1;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Status::IoError("cannot write " + path.string());
  out << settings.se_number << "\r\n"
      << protected_password << "\r\n"
      << "\r\n"
      << settings.period_start << "\r\n"
      << settings.period_end << "\r\n"
      << house << "\r\n";
  // The user id is written only when remembered, with no line end after it.
  if (settings.remember_password) out << settings.user_id;
  out.close();
  // Checking after close() catches buffered write failures. Such an error replaces any password
  // status held in result.
  if (!out) return Status::IoError("cannot write " + path.string());
  return result;
}

}  // namespace veltrano::settlement
