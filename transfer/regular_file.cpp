#include "transfer/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace veltrano::transfer {
namespace {

Status TooLarge(size_t max_bytes, const std::string& subject) {
  return Status::Corruption(subject + " is larger than " + std::to_string(max_bytes) + " bytes");
}

Status RegularFileStatus(const struct stat& info, size_t max_bytes, const std::string& subject) {
  if (!S_ISREG(info.st_mode)) return Status::InvalidArgument(subject + " is not a regular file");
  if (info.st_size == 0) return Status::Corruption(subject + " is empty");
  if (static_cast<uint64_t>(info.st_size) > max_bytes) return TooLarge(max_bytes, subject);
  return Status::Ok();
}

Status CannotOpen(int error, const std::string& subject) {
  if (error == ENOENT || error == ENOTDIR) return Status::NotFound(subject + " does not exist");
  return Status::IoError(subject + " cannot be opened: " + std::strerror(error));
}

// Looks at the opened `fd` again, since the file may have been replaced
// after it was looked at by name, and reads it, stopping after `max_bytes`
// + 1 bytes, since it may have grown.
Result<std::string> ReadOpened(int fd, size_t max_bytes, const std::string& subject) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return CannotOpen(errno, subject);
  if (Status checked = RegularFileStatus(info, max_bytes, subject); !checked.ok()) return checked;
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > max_bytes) return TooLarge(max_bytes, subject);
      bytes.resize(std::min(max_bytes + 1, used + 65536));
    }
    const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Status::IoError(subject + " cannot be read: " + std::strerror(errno));
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  bytes.resize(used);
  if (bytes.empty()) return Status::Corruption(subject + " is empty");
  return bytes;
}

}  // namespace

Status CheckRegularFile(const std::filesystem::path& file, size_t max_bytes, const std::string& subject) {
  struct stat info;
  if (::stat(file.c_str(), &info) != 0) return CannotOpen(errno, subject);
  return RegularFileStatus(info, max_bytes, subject);
}

Result<std::string> ReadRegularFile(const std::filesystem::path& file, size_t max_bytes, const std::string& subject) {
  // Looked at before it is opened: opening a device can have effects of its
  // own. A file swapped for a FIFO after that still opens at once without
  // blocking, and ReadOpened refuses it.
  if (Status checked = CheckRegularFile(file, max_bytes, subject); !checked.ok()) return checked;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return CannotOpen(errno, subject);
  Result<std::string> bytes = ReadOpened(fd, max_bytes, subject);
  ::close(fd);
  return bytes;
}

}  // namespace veltrano::transfer
