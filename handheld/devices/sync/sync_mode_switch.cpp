#include "handheld/devices/sync/sync_mode_switch.h"

#include <string>
#include <string_view>
#include <vector>

#include "handheld/devices/sync/sync_file_set.h"
#include "handheld/devices/sync/sync_journal.h"

namespace veltrano::trugo::sync {
namespace {

constexpr std::string_view kNotMoved = "The data files were not moved.";
constexpr std::string_view kPutBackAtStart = "The data files could not all be moved back; the next start puts them in ";

std::filesystem::path In(const std::filesystem::path& folder, std::string_view name) {
  return folder / std::filesystem::path(std::string(name));
}

void AddLine(std::string& text, std::string_view line) {
  if (line.empty()) return;
  if (!text.empty()) text += '\n';
  text += line;
}

// The failure of a switch whose files lie in `from` again: its cause, then
// that nothing was moved.
Status NothingMoved(const std::string& cause) { return Status::IoError(cause + "\n" + std::string(kNotMoved)); }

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

// Moves every file of a set that lies in `other` to `folder`, unless its name
// is taken there. Reports the files kept beside a namesake and those that
// could not be moved; false when a file of the set is left in `other` for
// want of a move.
bool GatherSet(FileSystem& fs, const std::filesystem::path& folder, const std::filesystem::path& other,
               std::string& report) {
  bool whole = true;
  bool moved_any = false;
  for (const std::string_view name : AnySetFileNames()) {
    const std::filesystem::path stray = In(other, name);
    if (!fs.FileSize(stray)) continue;
    const std::filesystem::path in_place = In(folder, name);
    if (fs.FileSize(in_place)) {
      // Which of the two is the set's is not for the start to guess.
      AddLine(report,
              stray.string() + ": not moved, since " + in_place.string() + " is there already; both files were kept");
      continue;
    }
    Status moved = fs.CreateFolders(folder);
    if (moved.ok()) moved = fs.Move(stray, in_place);
    if (!moved.ok()) {
      AddLine(report, stray.string() + ": cannot be moved to " + folder.string() + " (" + moved.message() + ")");
      whole = false;
      continue;
    }
    moved_any = true;
  }
  if (moved_any) {
    // The set lies whole; a flush that fails leaves the moves to the card,
    // and a start after a crash gathers again.
    Status flushed = fs.FlushFolder(folder);
    if (flushed.ok()) flushed = fs.FlushFolder(other);
    if (!flushed.ok()) AddLine(report, flushed.message());
  }
  if (!whole) AddLine(report, "The data files lie in two folders; they were not opened.");
  return whole;
}

// The journal of `folder` once the set lies whole in the data folder: a whole
// switch journal has served. In the other folder only a switch writes one, so
// one that is not whole goes too, reported; in the data folder such a one is
// left to the data folder's own settling.
void SettleJournal(FileSystem& fs, const std::filesystem::path& folder, bool data_folder, std::string& report) {
  auto journal = ReadJournal(fs, folder);
  if (journal.ok() && (!*journal || (*journal)->kind != FolderChangeKind::kSwitch)) return;
  if (!journal.ok()) {
    if (data_folder || journal.status().kind() != StatusKind::kCorruption) return;
    AddLine(report, journal.status().message());
  }
  if (Status removed = RemoveJournal(fs, folder); !removed.ok()) {
    AddLine(report, In(folder, kJournalName).string() + ": " + removed.message());
  }
}

}  // namespace

Status SwitchDataFolder(FileSystem& fs, DataFileSet& files, bool to_network, const std::function<Status()>& store_mode) {
  const std::filesystem::path from = files.root().DataFolder(files.NetworkSyncMode());
  const std::filesystem::path to = files.root().DataFolder(to_network);
  FolderChange change{FolderChangeKind::kSwitch, to_network, {}};
  for (const std::string& name : files.SetFileNames()) {
    const std::filesystem::path path = In(from, name);
    if (!fs.FileSize(path)) continue;
    if (fs.FileSize(In(to, name))) return NothingMoved(In(to, name).string() + ": the file is in the way");
    auto described = DescribeFile(fs, path, name);
    if (!described.ok()) return NothingMoved(path.string() + ": " + described.status().message());
    change.files.push_back(*described);
  }
  if (Status made = fs.CreateFolders(to); !made.ok()) return NothingMoved(made.message());
  if (Status journalled = WriteJournal(fs, from, change); !journalled.ok()) {
    (void)RemoveJournal(fs, from);
    return NothingMoved(In(from, kJournalName).string() + ": " + journalled.message());
  }
  Status status = MoveJournalledFiles(fs, from, to, change.files);
  if (status.ok()) status = store_mode();  // the point of no return
  if (!status.ok()) {
    if (!MoveJournalledFiles(fs, to, from, change.files).ok()) {
      // The registry names the old mode: the next start gathers the set there.
      return Status::IoError(status.message() + "\n" + std::string(kPutBackAtStart) + from.string());
    }
    (void)RemoveJournal(fs, from);
    return NothingMoved(status.message());
  }
  files.SetNetworkSyncMode(to_network);
  (void)RemoveJournal(fs, from);  // else the next start finds the switch done and removes it
  return Status::Ok();
}

StartSettlement FinishInterruptedModeSwitch(FileSystem& fs, const DeviceRoot& root, bool network_mode) {
  const std::filesystem::path folder = root.DataFolder(network_mode);
  const std::filesystem::path other = root.DataFolder(!network_mode);
  StartSettlement settled;
  settled.set_whole = GatherSet(fs, folder, other, settled.report);
  if (!settled.set_whole) return settled;  // the next start tries again
  SettleJournal(fs, other, /*data_folder=*/false, settled.report);
  SettleJournal(fs, folder, /*data_folder=*/true, settled.report);
  return settled;
}

StartSettlement FinishInterruptedChangesAtStart(FileSystem& fs, const DeviceRoot& root, bool network_mode) {
  StartSettlement settled = FinishInterruptedModeSwitch(fs, root, network_mode);
  if (!settled.set_whole) return settled;
  if (const Status changed = FinishInterruptedChange(fs, root.DataFolder(network_mode)); !changed.ok()) {
    AddLine(settled.report, changed.message());
  }
  return settled;
}

}  // namespace veltrano::trugo::sync
