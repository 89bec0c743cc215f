#include "handheld/devices/sync/sync_file_set.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

#include "handheld/datastore/data_file_table.h"
#include "handheld/devices/sync/sync_data_location.h"
#include "handheld/devices/sync/sync_journal.h"
#include "handheld/devices/sync/sync_wire.h"

namespace veltrano::trugo::sync {
namespace {

constexpr size_t kCopyChunk = 64 * 1024;
// The new settings file is assembled under this name and renamed over the
// old one; a failure removes it.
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

std::string ReceivedName(std::string_view name) { return std::string(name) + std::string(kReceivingSuffix); }

// The received settings over the start of the existing ones, put in place by
// one rename. Repeating it after a crash gives the same file: the old tail
// behind the received length is the same in the old and the assembled file.
Status InstallSettings(FileSystem& fs, const std::filesystem::path& folder, std::string_view sent_name,
                       std::string* failed_name) {
  const std::filesystem::path settings = Join(folder, kSettingsFileName);
  const std::string received_name = ReceivedName(sent_name);
  const std::filesystem::path received = Join(folder, received_name);
  if (!fs.FileSize(received)) return Status::Ok();  // in place already
  if (!fs.FileSize(settings)) {
    // A first download: the received file becomes the settings file.
    Status moved = fs.Move(received, settings);
    if (moved.ok()) moved = fs.FlushFolder(folder);
    if (!moved.ok()) *failed_name = received_name;
    return moved;
  }
  const std::filesystem::path assembly = Join(folder, kSettingsAssembly);
  Status status = Status::Ok();
  {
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
    auto out = fs.Create(assembly);
    if (!out.ok()) {
      *failed_name = std::string(kSettingsFileName);
      return out.status();
    }
    auto old_size = (*old_file)->Size();
    auto new_size = (*new_file)->Size();
    status = !old_size.ok() ? old_size.status() : !new_size.ok() ? new_size.status() : Status::Ok();
    if (status.ok()) status = CopyRange(**new_file, 0, *new_size, **out, 0);
    if (status.ok() && *old_size > *new_size) {
      status = CopyRange(**old_file, *new_size, *old_size - *new_size, **out, *new_size);
    }
    if (status.ok()) status = (*out)->Flush();
  }
  if (status.ok()) status = fs.Replace(assembly, settings);
  if (status.ok()) status = fs.FlushFolder(folder);
  if (!status.ok()) {
    (void)fs.Remove(assembly);
    *failed_name = std::string(kSettingsFileName);
    return status;
  }
  (void)fs.Remove(received);
  return Status::Ok();
}

// Moves every received file of a journalled install that is not in place
// yet, the settings file (last in `files`) as InstallSettings says.
Status ApplyInstall(FileSystem& fs, const std::filesystem::path& folder, const std::vector<JournalledFile>& files,
                    std::string* failed_name) {
  for (const JournalledFile& file : files) {
    if (EqualsNoCase(file.name, kSettingsFileName)) {
      if (Status flushed = fs.FlushFolder(folder); !flushed.ok()) return flushed;
      return InstallSettings(fs, folder, file.name, failed_name);
    }
    const std::filesystem::path received = Join(folder, ReceivedName(file.name));
    if (!fs.FileSize(received)) continue;  // moved before a crash
    if (Status moved = fs.Move(received, Join(folder, file.name)); !moved.ok()) {
      *failed_name = file.name;
      return moved;
    }
  }
  return fs.FlushFolder(folder);
}

// Whether the files beside an install journal are the ones it was written
// for: each received file still waiting with the bytes it arrived with, or
// moved to its name (the settings file: received over its start).
Status InstallFits(FileSystem& fs, const std::filesystem::path& folder, const std::vector<JournalledFile>& files) {
  for (const JournalledFile& file : files) {
    const std::filesystem::path received = Join(folder, ReceivedName(file.name));
    const bool settings = EqualsNoCase(file.name, kSettingsFileName);
    const std::filesystem::path installed = Join(folder, file.name);
    // A received file still waiting finds its name free (but the settings'):
    // the install journalled it so.
    const bool fits = fs.FileSize(received)
                          ? FileHolds(fs, received, file) && (settings || !fs.FileSize(installed))
                          : FileHolds(fs, installed, file, /*prefix_only=*/settings);
    if (!fits) return JournalMisfit(folder, file.name);
  }
  return Status::Ok();
}

// Whether the files beside a deletion journal are the ones it was written
// for: each gone already or as it was. The settings file is never part of
// a deleted set.
Status DeleteFits(FileSystem& fs, const std::filesystem::path& folder, const std::vector<JournalledFile>& files) {
  for (const JournalledFile& file : files) {
    const std::filesystem::path path = Join(folder, file.name);
    if (EqualsNoCase(file.name, kSettingsFileName) || (fs.FileSize(path) && !FileHolds(fs, path, file))) {
      return JournalMisfit(folder, file.name);
    }
  }
  return Status::Ok();
}

Status RemoveAll(FileSystem& fs, const std::filesystem::path& folder, const std::vector<std::string>& names,
                 std::vector<std::string>* not_deleted) {
  if (names.empty()) return Status::Ok();
  for (const std::string& name : names) {
    const std::filesystem::path path = Join(folder, name);
    if (fs.FileSize(path) && !fs.Remove(path).ok()) not_deleted->push_back(name);
  }
  return fs.FlushFolder(folder);
}

std::vector<std::string> NamesOf(const std::vector<JournalledFile>& files) {
  std::vector<std::string> names;
  for (const JournalledFile& file : files) names.push_back(file.name);
  return names;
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
  std::vector<std::string> order;
  std::string settings_name;
  for (const std::string& name : names) {
    if (!IsInstallableName(name)) continue;
    if (std::find(order.begin(), order.end(), name) != order.end()) continue;
    if (EqualsNoCase(name, kSettingsFileName)) {
      settings_name = name;
      continue;
    }
    order.push_back(name);
  }
  // The settings last: a failure before leaves the old settings untouched.
  if (!settings_name.empty()) order.push_back(settings_name);
  // Every received file is on the device before the journal says to move
  // it, and the journal holds what each one is. A name that is taken (an
  // old file that could not be deleted) stops the install before it begins.
  FolderChange install{FolderChangeKind::kInstall, false, {}};
  for (const std::string& name : order) {
    if (name != settings_name && fs.FileSize(Join(folder, name))) {
      *failed_name = name;
      return Status::IoError(Join(folder, name).string() + ": the file is in the way");
    }
    const std::filesystem::path path = Join(folder, ReceivedName(name));
    auto received = fs.OpenExisting(path);
    Status status = received.ok() ? (*received)->Flush() : received.status();
    auto described = DescribeFile(fs, path, name);
    if (status.ok()) status = described.status();
    if (!status.ok()) {
      *failed_name = ReceivedName(name);
      return status;
    }
    install.files.push_back(*described);
  }
  Status status = fs.FlushFolder(folder);
  if (status.ok()) status = WriteJournal(fs, folder, install);
  if (!status.ok()) {
    *failed_name = std::string(kJournalName);
    return status;
  }
  if (Status applied = ApplyInstall(fs, folder, install.files, failed_name); !applied.ok()) return applied;
  if (Status removed = RemoveJournal(fs, folder); !removed.ok()) {
    *failed_name = std::string(kJournalName);
    return removed;
  }
  return Status::Ok();
}

std::vector<std::string> LocalSetNames(FileSystem& fs, const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (auto files = ListOutgoingFiles(fs, folder); files.ok()) {
    for (const LocalFile& file : *files) {
      if (!EqualsNoCase(file.name, kSettingsFileName)) names.push_back(file.name);
    }
  }
  if (auto all = fs.ListFiles(folder); all.ok()) {
    std::sort(all->begin(), all->end());
    for (const std::string& name : *all) {
      if (name.ends_with(kReceivingSuffix)) names.push_back(name);
    }
  }
  return names;
}

std::vector<std::string> DeleteFileSet(FileSystem& fs, const std::filesystem::path& folder,
                                       std::vector<std::string> names) {
  std::vector<std::string> not_deleted;
  if (names.empty()) return not_deleted;
  const std::string_view sows = SpecOf(DataFileId::kSoer).name;
  std::stable_partition(names.begin(), names.end(), [&](const std::string& name) { return EqualsNoCase(name, sows); });
  // The journal holds the plain names of the files there are, each with what
  // it holds. Without a journal (a full device, a file that cannot be read)
  // the sow file still goes first; a name no journal can hold goes unjournalled.
  FolderChange deletion{FolderChangeKind::kDelete, false, {}};
  bool describable = true;
  for (const std::string& name : names) {
    const std::filesystem::path path = Join(folder, name);
    if (!IsSafeReceivedName(name) || !fs.FileSize(path)) continue;
    auto described = DescribeFile(fs, path, name);
    describable = describable && described.ok();
    if (described.ok()) deletion.files.push_back(*described);
  }
  if (describable) (void)WriteJournal(fs, folder, deletion);
  // A file that cannot be deleted is reported, not retried at a later start:
  // a later set must not lose files to an old journal.
  if (RemoveAll(fs, folder, names, &not_deleted).ok()) (void)RemoveJournal(fs, folder);
  return not_deleted;
}

Status FinishInterruptedChange(FileSystem& fs, const std::filesystem::path& folder) {
  auto journal = ReadJournal(fs, folder);
  if (!journal.ok()) {
    // A journal that cannot be taken at its word is reported once and never
    // followed; the folder stays as it is.
    if (journal.status().kind() == StatusKind::kCorruption) (void)RemoveJournal(fs, folder);
    return journal.status();
  }
  std::vector<std::string> to_delete;
  if (!*journal) {
    // A download cut short before its install began: its received files go.
    if (auto all = fs.ListFiles(folder); all.ok()) {
      for (const std::string& name : *all) {
        if (name.ends_with(kReceivingSuffix) && IsInstallableName(name.substr(0, name.size() - kReceivingSuffix.size()))) {
          to_delete.push_back(name);
        }
      }
    }
  } else if ((*journal)->kind == FolderChangeKind::kSwitch) {
    return Status::Ok();  // settled by FinishInterruptedModeSwitch
  } else {
    const FolderChange& change = **journal;
    const bool install = change.kind == FolderChangeKind::kInstall;
    if (Status fits = install ? InstallFits(fs, folder, change.files) : DeleteFits(fs, folder, change.files);
        !fits.ok()) {
      (void)RemoveJournal(fs, folder);
      return fits;
    }
    if (!install) {
      to_delete = NamesOf(change.files);
    } else {
      std::string failed_name;
      Status applied = ApplyInstall(fs, folder, change.files, &failed_name);
      if (applied.ok()) return RemoveJournal(fs, folder);
      (void)DeleteFileSet(fs, folder, LocalSetNames(fs, folder));
      return Status::IoError((folder / failed_name).string() + ": the received set could not be installed (" +
                             applied.message() + ")");
    }
  }
  const std::vector<std::string> not_deleted = DeleteFileSet(fs, folder, std::move(to_delete));
  if (!not_deleted.empty()) return Status::IoError((folder / not_deleted.front()).string() + ": cannot be deleted");
  return RemoveJournal(fs, folder);  // also one that was never put in place
}

}  // namespace veltrano::trugo::sync
