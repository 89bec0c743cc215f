#include "farrowimport/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace veltrano::brovik {
namespace {

// Never blocks on a FIFO or a device, never becomes a terminal's.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// Read for everyone, so every account that imports into the folder can
// open and lock it whatever the umask of the run that made it.
constexpr mode_t kLockMode = 0644;

// Opens an existing lock file, read-write when allowed (a share emulating
// flock with byte-range locks needs that for an exclusive lock), else
// read-only.
int OpenExisting(const char* path) {
  const int fd = open(path, O_RDWR | kOpenFlags);
  if (fd >= 0 || (errno != EACCES && errno != EROFS)) return fd;
  return open(path, O_RDONLY | kOpenFlags);
}

// The lock file's descriptor; -1 with errno set.
int OpenLockFile(const char* path) {
  // A lock file removed between the two opens is made again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = open(path, O_RDWR | O_CREAT | O_EXCL | kOpenFlags, kLockMode);
    if (fd >= 0) {
      (void)!fchmod(fd, kLockMode);  // past the umask
      return fd;
    }
    if (errno != EEXIST) {
      // A folder that cannot be written in may still hold the file.
      if (errno != EACCES && errno != EROFS) return -1;
      const int create_error = errno;
      fd = OpenExisting(path);
      if (fd < 0 && errno == ENOENT) errno = create_error;
      return fd;
    }
    fd = OpenExisting(path);
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  return -1;
}

}  // namespace

FolderLock FolderLock::TryTake(const std::string& registration_directory) {
  std::string path = registration_directory + kFolderLockName;
  const int fd = OpenLockFile(path.c_str());
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      return FolderLock(State::kNoFolder, std::move(path),
                        "cannot reach the registration folder " + registration_directory + ": " + std::strerror(error),
                        -1);
    }
    const std::string why = error == ELOOP ? "it is a link; the lock must be a regular file" : std::strerror(error);
    return FolderLock(State::kRefused, path, "cannot open " + path + ": " + why, -1);
  }
  struct stat file;
  if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
    close(fd);
    return FolderLock(State::kRefused, path, "cannot open " + path + ": the lock must be a regular file", -1);
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return FolderLock(State::kTaken, std::move(path), "", -1);
    return FolderLock(State::kRefused, path, "cannot lock " + path + ": " + std::strerror(error), -1);
  }
  return FolderLock(State::kHeld, std::move(path), "", fd);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : state_(other.state_),
      path_(std::move(other.path_)),
      message_(std::move(other.message_)),
      fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    state_ = other.state_;
    path_ = std::move(other.path_);
    message_ = std::move(other.message_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderLock::~FolderLock() { Release(); }

void FolderLock::Release() {
  if (fd_ >= 0) close(fd_);  // closing lets go of the flock
  fd_ = -1;
}

}  // namespace veltrano::brovik
