// Whole-file reads and replacements for small settings files that several
// processes share (the registry file, profile files): a change is written to
// a temporary file in the same folder and renamed over the old one, so a
// reader sees the old or the new file, never half of one; changes are made
// under an exclusive lock on a lock file beside it, so two writers never lose
// each other's changes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace veltrano::atomicfile {

// An exclusive flock on "<file>.lock", held for the object's lifetime. The
// lock file is created when needed (with the file's folder) and never
// removed, since removing it would let two writers lock different files.
class FileLock {
 public:
  static Result<FileLock> Acquire(const std::filesystem::path& file);
  // The same lock without waiting for it: nullopt while another holder has
  // it. The file's folder must exist; it is not created.
  static Result<std::optional<FileLock>> TryAcquire(const std::filesystem::path& file);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The file's bytes, or nullopt when it does not exist.
Result<std::optional<std::string>> ReadWholeFile(const std::filesystem::path& file);

// Writes `contents` to a temporary file beside `file`, flushes it to disk and
// renames it over `file`. Creates the folder when needed; keeps the
// permission bits of an existing file. REQUIRES: the caller holds the
// FileLock of `file` when other processes may change it.
Status ReplaceFile(const std::filesystem::path& file, std::string_view contents);

}  // namespace veltrano::atomicfile
