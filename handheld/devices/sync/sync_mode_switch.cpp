#include "handheld/devices/sync/sync_mode_switch.h"

#include <string>
#include <vector>

#include "handheld/devices/sync/sync_file_set.h"
#include "handheld/devices/sync/sync_journal.h"

namespace veltrano::trugo::sync {
namespace {

std::filesystem::path In(const std::filesystem::path& folder, std::string_view name) {
  return folder / std::filesystem::path(std::string(name));
}

// Moves every journalled file that lies in `from` and not in `to`, then
// flushes both folders. Stops at the first move that fails and names it.
Status MoveJournalledFiles(FileSystem& fs, const std::filesystem::path& from, const std::filesystem::path& to,
                           const std::vector<JournalledFile>& files) {
  for (const JournalledFile& file : files) {
    if (!fs.FileSize(In(from, file.name)) || fs.FileSize(In(to, file.name))) continue;
    if (Status moved = fs.Move(In(from, file.name), In(to, file.name)); !moved.ok()) {
      return Status::IoError(In(from, file.name).string() + ": cannot be moved (" + moved.message() + ")");
    }
  }
  if (Status flushed = fs.FlushFolder(to); !flushed.ok()) return flushed;
  return fs.FlushFolder(from);
}

// Whether each journalled file lies, as it was, in one of the two folders.
Status SwitchFits(FileSystem& fs, const std::filesystem::path& folder, const std::filesystem::path& other,
                  const std::vector<JournalledFile>& files) {
  for (const JournalledFile& file : files) {
    if (!FileHolds(fs, In(folder, file.name), file) && !FileHolds(fs, In(other, file.name), file)) {
      return JournalMisfit(folder, file.name);
    }
  }
  return Status::Ok();
}

// The switch journalled in `folder` (the folder the set left), settled.
Status SettleSwitch(FileSystem& fs, const DeviceRoot& root, bool folder_is_network, const FolderChange& change,
                    bool network_mode) {
  const std::filesystem::path folder = root.DataFolder(folder_is_network);
  const std::filesystem::path other = root.DataFolder(!folder_is_network);
  // A switch journal lies in the folder the set left, never in its goal.
  Status status = change.to_network == folder_is_network ? JournalDamaged(folder) : Status::Ok();
  if (status.ok()) status = SwitchFits(fs, folder, other, change.files);
  if (!status.ok()) {
    (void)RemoveJournal(fs, folder);
    return status;
  }
  const bool done = network_mode == change.to_network;  // the registry names the new mode
  status = done ? MoveJournalledFiles(fs, folder, other, change.files)
                : MoveJournalledFiles(fs, other, folder, change.files);
  // A move that failed keeps the journal: the next start tries again.
  if (status.ok()) status = RemoveJournal(fs, folder);
  return status;
}

}  // namespace

Status SwitchDataFolder(FileSystem& fs, DataFileSet& files, bool to_network, const std::function<Status()>& store_mode) {
  const std::filesystem::path from = files.root().DataFolder(files.NetworkSyncMode());
  const std::filesystem::path to = files.root().DataFolder(to_network);
  FolderChange change{FolderChangeKind::kSwitch, to_network, {}};
  for (const std::string& name : files.SetFileNames()) {
    const std::filesystem::path path = In(from, name);
    if (!fs.FileSize(path)) continue;
    if (fs.FileSize(In(to, name))) return Status::IoError(In(to, name).string() + ": the file is in the way");
    auto described = DescribeFile(fs, path, name);
    if (!described.ok()) return Status::IoError(path.string() + ": " + described.status().message());
    change.files.push_back(*described);
  }
  if (Status made = fs.CreateFolders(to); !made.ok()) return made;
  if (Status journalled = WriteJournal(fs, from, change); !journalled.ok()) {
    (void)RemoveJournal(fs, from);
    return Status::IoError(In(from, kJournalName).string() + ": " + journalled.message());
  }
  Status status = MoveJournalledFiles(fs, from, to, change.files);
  if (status.ok()) status = store_mode();  // the point of no return
  if (!status.ok()) {
    if (MoveJournalledFiles(fs, to, from, change.files).ok()) (void)RemoveJournal(fs, from);
    return status;
  }
  files.SetNetworkSyncMode(to_network);
  (void)RemoveJournal(fs, from);  // else the next start finds the switch done and removes it
  return Status::Ok();
}

Status FinishInterruptedModeSwitch(FileSystem& fs, const DeviceRoot& root, bool network_mode) {
  Status first = Status::Ok();
  for (const bool folder_is_network : {false, true}) {
    auto journal = ReadJournal(fs, root.DataFolder(folder_is_network));
    // Any other journal, or a damaged one, is the data folder's own matter.
    if (!journal.ok() || !*journal || (*journal)->kind != FolderChangeKind::kSwitch) continue;
    const Status settled = SettleSwitch(fs, root, folder_is_network, **journal, network_mode);
    if (first.ok()) first = settled;
  }
  return first;
}

Status FinishInterruptedChangesAtStart(FileSystem& fs, const DeviceRoot& root, bool network_mode) {
  const Status switched = FinishInterruptedModeSwitch(fs, root, network_mode);
  const Status changed = FinishInterruptedChange(fs, root.DataFolder(network_mode));
  if (switched.ok()) return changed;
  if (changed.ok()) return switched;
  return Status::IoError(switched.message() + "\n" + changed.message());
}

}  // namespace veltrano::trugo::sync
