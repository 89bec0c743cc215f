// The files of a synchronisation: which files of the data location travel to
// the desktop, which received names are acceptable, how a received set is
// installed in place of the "__" files it arrived as, and how a set is
// deleted, each as one change that the next start finishes after a crash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/file_system.h"
#include "platform/base/status.h"

namespace veltrano::trugo::sync {

// A received file is first written under its name followed by this suffix.
inline constexpr std::string_view kReceivingSuffix = "__";

struct LocalFile {
  std::string name;  // as on disk (UTF-8)
  uint64_t size = 0;
};

// Every "*.dat" file of `folder`, then every "*.txt" file (suffixes compared
// without regard to case), each group sorted by name.
Result<std::vector<LocalFile>> ListOutgoingFiles(FileSystem& fs, const std::filesystem::path& folder);

bool EqualsNoCase(std::string_view a, std::string_view b);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// Whether a name a peer sent may become a file of the data location: a plain
// name of 1 to 60 bytes, no path separator, no "..", no drive part, no
// control character. Anything else could reach outside the data folder.
bool IsSafeReceivedName(std::string_view name);

// Whether a received file is installed: its name has a three-character
// extension ("*.???"). Others keep their "__" name.
bool IsInstallableName(std::string_view name);

// Why an installation stopped: the text the user is shown.
struct InstallFailure {
  std::string shown_name;
};

// Installs the received files `names` (each present as name + "__" in
// `folder`) as one change that a crash cannot split: the received files are
// flushed and the install is journalled (with what each file holds) before
// the first of them moves. A name already taken (an old file that could not
// be deleted) stops the install before anything is journalled.
// Every file but the settings file is moved to its name (a move never
// overwrites); the settings file is then written over the start of the
// existing one, keeping the old bytes behind the received length, and put
// in place in one rename, so it is either the old or the new file. Without
// an existing settings file the received one becomes it. Stops at the first
// failure and names the file; the journal then stays for the caller's
// clean-up (DeleteFileSet) or the next start.
Status InstallReceivedFiles(FileSystem& fs, const std::filesystem::path& folder, const std::vector<std::string>& names,
                            std::string* failed_name);

// The local set but the settings file ("*.dat" and "*.txt"), and every
// received "*__" file.
std::vector<std::string> LocalSetNames(FileSystem& fs, const std::filesystem::path& folder);

// Deletes `names` from `folder` as one change: journalled, so a crash part
// way is finished by the next start, and the sow file first, so that even an
// unjournalled deletion that stops part way leaves no set taken for local
// data. A name already gone counts as deleted. Returns the names that could
// not be deleted.
std::vector<std::string> DeleteFileSet(FileSystem& fs, const std::filesystem::path& folder,
                                       std::vector<std::string> names);

// At start, before the set is opened: finishes an install or a deletion that
// a crash cut short, and drops received files whose install never began, so
// the folder holds the old set or the whole new one. An install that cannot
// be finished is undone (the local set deleted, the settings kept); the
// failure names the file. A journal that does not fit the files beside it,
// is damaged or of an earlier layout is removed and reported by its path,
// and nothing is deleted or installed. A switch journal is left to
// FinishInterruptedModeSwitch.
Status FinishInterruptedChange(FileSystem& fs, const std::filesystem::path& folder);

}  // namespace veltrano::trugo::sync
