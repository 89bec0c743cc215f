// A file written beside its target and put in the target's place only when
// complete, so a failed download never truncates the file it would replace.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/status.h"

namespace veltrano::transfer {

class ReplacingFile {
 public:
  // Creates a hidden temporary file in the target's folder, with the
  // target's permissions (or the usual ones for a new file). Temporary files
  // of earlier downloads to the same target that are no longer in use (left
  // by a crash) are removed first.
  static Result<ReplacingFile> Create(const std::filesystem::path& target);

  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~ReplacingFile();

  int fd() const { return fd_; }

  // Closes the temporary file and renames it over the target (the rename
  // is atomic: a reader sees the old file or the whole new one).
  Status Commit();

 private:
  ReplacingFile(std::filesystem::path target, std::string temp, int fd)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(fd) {}

  std::filesystem::path target_;
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace veltrano::transfer
