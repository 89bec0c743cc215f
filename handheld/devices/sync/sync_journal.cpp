#include "handheld/devices/sync/sync_journal.h"

namespace veltrano::trugo::sync {
namespace {

// Layout: the kind's word, then every name, each ended by a zero byte (no
// file name holds one).
constexpr std::string_view kInstallWord = "install";
constexpr std::string_view kDeleteWord = "delete";
constexpr std::string_view kJournalBeingWritten = "Sync.journal~";
// Far above any journal of 50 names of 60 bytes: a bigger file is damage.
constexpr uint64_t kMaxJournalSize = 64 * 1024;

std::filesystem::path PathIn(const std::filesystem::path& folder, std::string_view name) {
  return folder / std::filesystem::path(std::string(name));
}

std::string Encode(const FolderChange& change) {
  std::string bytes(change.kind == FolderChangeKind::kInstall ? kInstallWord : kDeleteWord);
  bytes += '\0';
  for (const std::string& name : change.names) {
    bytes += name;
    bytes += '\0';
  }
  return bytes;
}

Result<FolderChange> Decode(std::string_view bytes, const std::filesystem::path& path) {
  const auto damaged = [&] { return Status::IoError(path.string() + ": the journal is damaged"); };
  if (bytes.empty() || bytes.back() != '\0') return damaged();
  std::vector<std::string> fields;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\0');
    fields.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  FolderChange change;
  if (fields.front() == kInstallWord) {
    change.kind = FolderChangeKind::kInstall;
  } else if (fields.front() != kDeleteWord) {
    return damaged();
  }
  change.names.assign(fields.begin() + 1, fields.end());
  return change;
}

}  // namespace

Status WriteJournal(FileSystem& fs, const std::filesystem::path& folder, const FolderChange& change) {
  const std::filesystem::path beside = PathIn(folder, kJournalBeingWritten);
  const std::string bytes = Encode(change);
  {
    auto file = fs.Create(beside);
    if (!file.ok()) return file.status();
    if (Status written = (*file)->WriteAt(0, bytes.data(), bytes.size()); !written.ok()) return written;
    if (Status flushed = (*file)->Flush(); !flushed.ok()) return flushed;
  }
  if (Status moved = fs.Replace(beside, PathIn(folder, kJournalName)); !moved.ok()) return moved;
  return fs.FlushFolder(folder);
}

Result<std::optional<FolderChange>> ReadJournal(FileSystem& fs, const std::filesystem::path& folder) {
  const std::filesystem::path path = PathIn(folder, kJournalName);
  const std::optional<uint64_t> size = fs.FileSize(path);
  if (!size) return std::optional<FolderChange>();
  if (*size > kMaxJournalSize) return Status::IoError(path.string() + ": the journal is damaged");
  auto file = fs.OpenExisting(path);
  if (!file.ok()) return file.status();
  std::string bytes(static_cast<size_t>(*size), '\0');
  auto read = (*file)->ReadAt(0, bytes.data(), bytes.size());
  if (!read.ok()) return read.status();
  bytes.resize(*read);
  auto change = Decode(bytes, path);
  if (!change.ok()) return change.status();
  return std::optional<FolderChange>(std::move(change).value());
}

Status RemoveJournal(FileSystem& fs, const std::filesystem::path& folder) {
  bool removed_any = false;
  for (std::string_view name : {kJournalName, kJournalBeingWritten}) {
    const std::filesystem::path path = PathIn(folder, name);
    if (!fs.FileSize(path)) continue;
    if (Status removed = fs.Remove(path); !removed.ok()) return removed;
    removed_any = true;
  }
  return removed_any ? fs.FlushFolder(folder) : Status::Ok();
}

}  // namespace veltrano::trugo::sync
