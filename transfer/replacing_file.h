// A file written beside its target and put in the target's place only when
// complete, so a failed download never truncates the file it would replace,
// and flushed to the device around the rename, so a power loss leaves the old
// file or the whole new one.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/status.h"

namespace veltrano::transfer {

// How the data reaches the device: fsync of the new file before it is
// renamed and of its folder after. Tests put a recording or failing one in
// its place.
class DeviceFlush {
 public:
  virtual ~DeviceFlush() = default;
  // 0 on success, else an errno value.
  virtual int FlushFile(int fd) = 0;
  virtual int FlushFolder(const std::filesystem::path& folder) = 0;

  // The real one.
  static DeviceFlush& System();
};

class ReplacingFile {
 public:
  // Creates a hidden temporary file in the target's folder, with the
  // target's permissions (or the usual ones for a new file). Temporary files
  // of earlier downloads to the same target that are no longer in use (left
  // by a crash) are removed first.
  // REQUIRES: `flush` outlives the file.
  static Result<ReplacingFile> Create(const std::filesystem::path& target, DeviceFlush& flush = DeviceFlush::System());

  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~ReplacingFile();

  int fd() const { return fd_; }

  // Flushes the temporary file to the device, closes it, renames it over
  // the target (atomic: a reader sees the old file or the whole new one) and
  // flushes the folder, so the rename itself survives a power loss. A failed
  // flush before the rename leaves the target as it was.
  Status Commit();

 private:
  ReplacingFile(std::filesystem::path target, std::string temp, int fd, DeviceFlush& flush)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(fd), flush_(&flush) {}

  std::filesystem::path target_;
  std::string temp_;
  int fd_ = -1;
  DeviceFlush* flush_;
  bool committed_ = false;
};

}  // namespace veltrano::transfer
