// The journal of a change to the data folder that must happen whole: a
// received set moved into place, or a set deleted. It is written (flushed,
// in one rename) before the first file changes and removed after the last,
// so a start that finds it knows the change was cut short and finishes it.
#pragma once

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
};

struct FolderChange {
  FolderChangeKind kind = FolderChangeKind::kDelete;
  std::vector<std::string> names;  // file names in the folder, in order
};

// Puts the journal of `change` in place: written beside, flushed, then moved
// over any earlier journal in one step, so a reader finds a whole journal or
// the one before.
Status WriteJournal(FileSystem& fs, const std::filesystem::path& folder, const FolderChange& change);

// The journal of `folder`; nullopt when there is none.
Result<std::optional<FolderChange>> ReadJournal(FileSystem& fs, const std::filesystem::path& folder);

// Removes the journal (the change is complete) and a half-written one beside
// it; Ok when there is none.
Status RemoveJournal(FileSystem& fs, const std::filesystem::path& folder);

}  // namespace veltrano::trugo::sync
