/*
 * Implements the lock, read and replace calls on plain POSIX descriptors. FileLock::Acquire and
 * TryAcquire share LockFile, which opens the ".lock" file beside the target and flocks it; the
 * FileLock owns that descriptor, and closing it drops the lock. ReadWholeFile reads a file to its
 * end. ReplaceFile writes a uniquely named temporary beside the target, syncs it, renames it over
 * the target and then syncs the folder. Interrupted system calls are retried throughout, and
 * errors become IoError statuses naming the file and the errno text.
 */
#include "platform/registry/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace veltrano::atomicfile {
namespace {

std::string Describe(const std::filesystem::path& file, const char* action, int error) {
  return std::string(action) + " " + file.string() + ": " + std::strerror(error);
}

// A bare file name has an empty parent and needs no folder; create_directories reports no error
// when the folder already exists.
Status MakeParentFolder(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) return Status::Ok();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Status::IoError("cannot create folder " + folder.string() + ": " + error.message());
  return Status::Ok();
}

// write may take only part of the buffer, so the rest is written until nothing is left; EINTR
// retries the same bytes.
Status WriteAll(int fd, std::string_view contents, const std::filesystem::path& name) {
  while (!contents.empty()) {
    ssize_t written = write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Status::IoError(Describe(name, "cannot write", errno));
    }
    contents.remove_prefix(static_cast<size_t>(written));
  }
  return Status::Ok();
}

}  // namespace

namespace {

// Takes the flock of "<file>.lock" (LOCK_EX, maybe with LOCK_NB); -1 when a
// non-blocking attempt finds it held.
Result<int> LockFile(const std::filesystem::path& file, int operation) {
  std::filesystem::path lock_name = file;
  lock_name += ".lock";
  int fd = open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Status::IoError(Describe(lock_name, "cannot open lock file", errno));
  // On failure the descriptor is closed before returning, so only a held lock keeps it open;
  // EWOULDBLOCK only arises with LOCK_NB.
  while (flock(fd, operation) != 0) {
    if (errno != EINTR) {
      int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) return -1;
      return Status::IoError(Describe(lock_name, "cannot lock", error));
    }
  }
  return fd;
}

}  // namespace

Result<FileLock> FileLock::Acquire(const std::filesystem::path& file) {
  // Acquire creates the folder first, so the lock can be taken before the file is ever written.
  if (Status made = MakeParentFolder(file); !made.ok()) return made;
  Result<int> fd = LockFile(file, LOCK_EX);
  if (!fd.ok()) return fd.status();
  return FileLock(*fd);
}

Result<std::optional<FileLock>> FileLock::TryAcquire(const std::filesystem::path& file) {
  Result<int> fd = LockFile(file, LOCK_EX | LOCK_NB);
  if (!fd.ok()) return fd.status();
  if (*fd < 0) return std::optional<FileLock>();
  return std::optional<FileLock>(FileLock(*fd));
}

// -1 marks a moved-from lock, so its destructor closes nothing.
FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the flock
}

Result<std::optional<std::string>> ReadWholeFile(const std::filesystem::path& file) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file gives nullopt, while an existing empty file gives an empty string.
    if (errno == ENOENT) return std::optional<std::string>();
    return Status::IoError(Describe(file, "cannot open", errno));
  }
  std::string contents;
  char buffer[16384];
  while (true) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      close(fd);
      return Status::IoError(Describe(file, "cannot read", error));
    }
    if (count == 0) break;
    contents.append(buffer, static_cast<size_t>(count));
  }
  close(fd);
  return std::optional<std::string>(std::move(contents));
}

Status ReplaceFile(const std::filesystem::path& file, std::string_view contents) {
  if (Status made = MakeParentFolder(file); !made.ok()) return made;
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temporary;
  int fd = -1;
  // O_EXCL with a fresh name rather than mkstemp, so a new file gets the
  // usual 0666 & ~umask instead of 0600.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = file;
    // The pid and a process-wide counter make the name differ between processes and between calls.
    // A leftover that hits EEXIST just moves on to the next number, for up to 100 tries.
    temporary += ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Status::IoError(Describe(temporary, "cannot create", errno));
  }
  if (fd < 0) return Status::IoError(Describe(temporary, "cannot create", EEXIST));
  struct stat existing;
  // The mode is copied before writing, so the renamed file keeps the old file's permission bits,
  // setuid and sticky included; a new file keeps 0666 less the umask.
  if (stat(file.c_str(), &existing) == 0) fchmod(fd, existing.st_mode & 07777);
  Status status = WriteAll(fd, contents, temporary);
  // The contents are flushed before the rename, so the name never points at unwritten data.
  if (status.ok() && fsync(fd) != 0) status = Status::IoError(Describe(temporary, "cannot flush", errno));
  if (close(fd) != 0 && status.ok()) status = Status::IoError(Describe(temporary, "cannot close", errno));
  if (status.ok() && rename(temporary.c_str(), file.c_str()) != 0) {
    status = Status::IoError(Describe(file, "cannot replace", errno));
  }
  if (!status.ok()) {
    // Any failure removes the temporary and leaves the target untouched.
    unlink(temporary.c_str());
    return status;
  }
  // The rename itself reaches the disk only with the folder.
  std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    fsync(folder_fd);
    close(folder_fd);
  }
  return Status::Ok();
}

}  // namespace veltrano::atomicfile
