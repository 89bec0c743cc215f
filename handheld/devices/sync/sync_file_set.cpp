#include "handheld/devices/sync/sync_file_set.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

#include "handheld/devices/sync/sync_data_location.h"
#include "handheld/devices/sync/sync_wire.h"

namespace veltrano::trugo::sync {
namespace {

constexpr size_t kCopyChunk = 64 * 1024;
// The new settings file is assembled under this name, which the deletion of
// the set ("*.dat*") removes should anything fail before it is in place.
constexpr std::string_view kSettingsAssembly = "Herdwise.dat~";

std::filesystem::path Join(const std::filesystem::path& folder, std::string_view name) {
  return folder / std::filesystem::path(std::string(name));
}

// Appends `length` bytes of `from` starting at `offset` to `to` at `at`.
Status CopyRange(RandomAccessFile& from, uint64_t offset, uint64_t length, RandomAccessFile& to, uint64_t at) {
  std::vector<uint8_t> buffer(kCopyChunk);
  while (length > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
    auto got = from.ReadAt(offset, buffer.data(), want);
    if (!got.ok()) return got.status();
    if (*got != want) return Status::IoError("file shorter than expected");
    if (Status written = to.WriteAt(at, buffer.data(), want); !written.ok()) return written;
    offset += want;
    at += want;
    length -= want;
  }
  return Status::Ok();
}

// The received settings over the start of the existing ones, put in place by
// one rename.
Status InstallSettings(FileSystem& fs, const std::filesystem::path& folder, std::string_view sent_name,
                       std::string* failed_name) {
  const std::filesystem::path settings = Join(folder, kSettingsFileName);
  const std::string received_name = std::string(sent_name) + std::string(kReceivingSuffix);
  const std::filesystem::path received = Join(folder, received_name);
  if (!fs.FileSize(settings)) {
    // A first download: the received file becomes the settings file.
    Status moved = fs.Move(received, settings);
    if (!moved.ok()) *failed_name = received_name;
    return moved;
  }
  auto old_file = fs.OpenExisting(settings);
  if (!old_file.ok()) {
    *failed_name = std::string(kSettingsFileName);
    return old_file.status();
  }
  auto new_file = fs.OpenExisting(received);
  if (!new_file.ok()) {
    *failed_name = received_name;
    return new_file.status();
  }
  const std::filesystem::path assembly = Join(folder, kSettingsAssembly);
  auto out = fs.Create(assembly);
  if (!out.ok()) {
    *failed_name = std::string(kSettingsFileName);
    return out.status();
  }
  auto old_size = (*old_file)->Size();
  auto new_size = (*new_file)->Size();
  Status status = !old_size.ok() ? old_size.status() : !new_size.ok() ? new_size.status() : Status::Ok();
  if (status.ok()) status = CopyRange(**new_file, 0, *new_size, **out, 0);
  if (status.ok() && *old_size > *new_size) status = CopyRange(**old_file, *new_size, *old_size - *new_size, **out, *new_size);
  out->reset();
  if (status.ok()) {
    std::error_code error;
    std::filesystem::rename(assembly, settings, error);
    if (error) status = Status::IoError("rename: " + error.message());
  }
  if (!status.ok()) {
    (void)fs.Remove(assembly);
    *failed_name = std::string(kSettingsFileName);
    return status;
  }
  new_file->reset();
  (void)fs.Remove(received);
  return Status::Ok();
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

Result<std::vector<LocalFile>> ListOutgoingFiles(FileSystem& fs, const std::filesystem::path& folder) {
  auto names = fs.ListFiles(folder);
  if (!names.ok()) return names.status();
  std::sort(names->begin(), names->end());
  std::vector<LocalFile> files;
  for (std::string_view suffix : {std::string_view(".dat"), std::string_view(".txt")}) {
    for (const std::string& name : *names) {
      if (!EndsWithNoCase(name, suffix)) continue;
      const auto size = fs.FileSize(Join(folder, name));
      if (!size) continue;  // gone since the listing
      files.push_back(LocalFile{name, *size});
    }
  }
  return files;
}

bool IsSafeReceivedName(std::string_view name) {
  if (name.empty() || name.size() > kFileNameSize) return false;
  if (name == "." || name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

bool IsInstallableName(std::string_view name) { return name.size() >= 5 && name[name.size() - 4] == '.'; }

Status InstallReceivedFiles(FileSystem& fs, const std::filesystem::path& folder, const std::vector<std::string>& names,
                            std::string* failed_name) {
  std::string settings_name;
  for (const std::string& name : names) {
    if (!IsInstallableName(name)) continue;
    if (EqualsNoCase(name, kSettingsFileName)) {
      settings_name = name;
      continue;
    }
    const std::string received = name + std::string(kReceivingSuffix);
    if (!fs.FileSize(Join(folder, received))) continue;  // a repeated name, installed already
    if (Status moved = fs.Move(Join(folder, received), Join(folder, name)); !moved.ok()) {
      *failed_name = name;
      return moved;
    }
  }
  // The settings last: a failure before leaves the old settings untouched.
  if (!settings_name.empty()) return InstallSettings(fs, folder, settings_name, failed_name);
  return Status::Ok();
}

}  // namespace veltrano::trugo::sync
