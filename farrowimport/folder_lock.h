// "brovik.lock" in the registration folder: one run at a time works on a
// folder. The lock is an exclusive flock on that file, held for the
// object's lifetime and gone with the process, so a killed run leaves none
// behind. The file is never followed through a link and must be a regular
// file; a file made by another user account is opened read-only, as a lock
// needs no write access. flock keeps two runs apart only where every client
// of the folder shares its locks (a local disk, or a share mounted with lock
// support).
#pragma once

#include <string>
#include <utility>

namespace veltrano::brovik {

inline constexpr char kFolderLockName[] = "brovik.lock";

class FolderLock {
 public:
  enum class State {
    kHeld,      // this run holds the lock
    kTaken,     // another run holds it
    kNoFolder,  // the registration folder does not exist (or is no folder)
    kRefused,   // the lock file cannot be used: message() says why
  };

  // Tries the lock of registration directory + "brovik.lock" without
  // waiting. Creates nothing but the lock file, and that only in a folder
  // that exists.
  static FolderLock TryTake(const std::string& registration_directory);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  State state() const { return state_; }
  const std::string& path() const { return path_; }
  const std::string& message() const { return message_; }

  // Lets go of a held lock (the state stays, for what the run reports).
  void Release();

 private:
  FolderLock(State state, std::string path, std::string message, int fd)
      : state_(state), path_(std::move(path)), message_(std::move(message)), fd_(fd) {}

  State state_;
  std::string path_;
  std::string message_;
  int fd_ = -1;
};

}  // namespace veltrano::brovik
