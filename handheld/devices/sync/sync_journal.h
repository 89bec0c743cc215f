// The journal of a change to the data folder that must happen whole: a
// received set moved into place, a set deleted, or the set moved to the
// folder of the other synchronisation mode. It is written (flushed, in one
// rename) before the first file changes and removed after the last, so a
// start that finds it knows the change was cut short and finishes (or
// undoes) it. (A switch the start settles from the two folders themselves,
// whatever became of its journal.)
//
// The journal says which files it belongs to: each name with the size and
// checksum the file had when the change was journalled. A start follows it
// only when the files beside it are those files; a journal that names
// anything else, is damaged or was written by an earlier version of the
// program is reported and never followed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/file_system.h"
#include "platform/base/status.h"

namespace veltrano::trugo::sync {

// Neither "*.dat" nor "*.txt" nor "*__": never uploaded, never taken for a
// data file or a received one.
inline constexpr std::string_view kJournalName = "Sync.journal";

enum class FolderChangeKind {
  kInstall,  // move each "name__" to "name" (the settings file over the old one)
  kDelete,   // delete each name
  kSwitch,   // move each name to the folder of the other synchronisation mode
};

// A file of a journalled change, as it was when the change was journalled
// (for an install: the received "name__" file).
struct JournalledFile {
  std::string name;
  uint64_t size = 0;
  uint64_t checksum = 0;

  bool operator==(const JournalledFile&) const = default;
};

struct FolderChange {
  FolderChangeKind kind = FolderChangeKind::kDelete;
  bool to_network = false;  // kSwitch: the mode whose folder the set moves to
  std::vector<JournalledFile> files;  // in order
};

// The size and checksum of the file `name` at `path`.
Result<JournalledFile> DescribeFile(FileSystem& fs, const std::filesystem::path& path, std::string_view name);

// Whether the file at `path` holds what `file` describes; with
// `prefix_only`, whether it begins with it (a settings file the received
// bytes were written over).
bool FileHolds(FileSystem& fs, const std::filesystem::path& path, const JournalledFile& file, bool prefix_only = false);

// Puts the journal of `change` in place: written beside, flushed, then moved
// over any earlier journal in one step, so a reader finds a whole journal or
// the one before. Refused (nothing written) when a name is not a plain file
// name.
Status WriteJournal(FileSystem& fs, const std::filesystem::path& folder, const FolderChange& change);

// The journal of `folder`; nullopt when there is none. A journal that cannot
// be taken at its word (not whole: cut short, empty or changed; naming
// anything but plain file names; or of an earlier version, which cannot tell
// whole from cut) is a kCorruption failure that names it.
Result<std::optional<FolderChange>> ReadJournal(FileSystem& fs, const std::filesystem::path& folder);

// The failure that reports the journal of `folder` as not fitting the files
// beside it (`name` the first file that differs).
Status JournalMisfit(const std::filesystem::path& folder, std::string_view name);
// The failure that reports the journal of `folder` as damaged.
Status JournalDamaged(const std::filesystem::path& folder);

// Removes the journal (the change is complete) and a half-written one beside
// it; Ok when there is none.
Status RemoveJournal(FileSystem& fs, const std::filesystem::path& folder);

}  // namespace veltrano::trugo::sync
