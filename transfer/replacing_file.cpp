#include "transfer/replacing_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace veltrano::transfer {
namespace {

// mkostemp's part of a temporary name: six letters or digits.
constexpr char kUnique[] = "XXXXXX";
constexpr size_t kUniqueLength = sizeof kUnique - 1;

mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
  return what + " \"" + path.string() + "\": " + std::strerror(errno);
}

// The temporary names of downloads to a file "name" are ".name.veltftp-"
// and the six characters mkostemp chose; no other file's can look so.
std::string TempPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + ".veltftp-"; }

bool IsTempNameOf(const std::string& name, const std::string& prefix) {
  return name.size() == prefix.size() + kUniqueLength && name.starts_with(prefix) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes what downloads to the target cut off by a crash left in `folder`.
// A download still running (here or in another process) holds a lock on
// its file, which is then left alone; so are links and anything not a
// plain file.
void RemoveLeftovers(const std::filesystem::path& folder, const std::string& prefix) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path& path = it->path();
    if (!IsTempNameOf(path.filename().string(), prefix)) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

class SystemFlush : public DeviceFlush {
 public:
  int FlushFile(int fd) override { return ::fsync(fd) == 0 ? 0 : errno; }
  int FlushFolder(const std::filesystem::path& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
  }
};

}  // namespace

DeviceFlush& DeviceFlush::System() {
  static SystemFlush flush;
  return flush;
}

Result<ReplacingFile> ReplacingFile::Create(const std::filesystem::path& target, DeviceFlush& flush) {
  const std::filesystem::path folder = FolderOf(target);
  const std::string prefix = TempPrefix(target);
  RemoveLeftovers(folder, prefix);
  std::string temp = (folder / (prefix + kUnique)).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Status::IoError(ErrnoText("Cannot create file", target));
  // Marks the file as in use for the leftover sweep of other downloads.
  (void)::flock(fd, LOCK_EX | LOCK_NB);
  struct stat existing {};
  ::fchmod(fd, ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode());
  return ReplacingFile(target, std::move(temp), fd, flush);
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      fd_(other.fd_),
      flush_(other.flush_),
      committed_(other.committed_) {
  other.fd_ = -1;
  other.committed_ = true;
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
}

Status ReplacingFile::Commit() {
  const int fd = fd_;
  fd_ = -1;
  // A second descriptor keeps the lock until the rename is done, while the
  // close of the first still reports a failed write.
  const int held = ::dup(fd);
  Status status;
  if (const int error = flush_->FlushFile(fd); error != 0) {
    errno = error;
    status = Status::IoError(ErrnoText("Cannot write file", target_));
    ::close(fd);
  } else if (::close(fd) != 0) {
    status = Status::IoError(ErrnoText("Cannot write file", target_));
  } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    status = Status::IoError(ErrnoText("Cannot replace file", target_));
  } else {
    committed_ = true;
    if (const int error = flush_->FlushFolder(FolderOf(target_)); error != 0) {
      errno = error;
      status = Status::IoError(ErrnoText("Cannot write the folder of", target_));
    }
  }
  if (held >= 0) ::close(held);
  return status;
}

}  // namespace veltrano::transfer
