/*
 * Implements the byte sinks. FdSink and FileSink both pass each chunk to WriteAll, which loops
 * until the whole chunk is written. FileSink owns its descriptor, records an open failure for
 * status(), and closes at most once, from Close or its destructor.
 */
#include "platform/inet/byte_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veltrano::inet {
namespace {

Status WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked; the loop sends the rest and retries after a signal
    // interruption.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::IoError(std::string("write failed: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return Status::Ok();
}

}  // namespace

Status FdSink::Write(std::string_view bytes) { return WriteAll(fd_, bytes); }

FileSink::FileSink(const std::filesystem::path& path) : path_(path) {
  // O_TRUNC empties an existing file; the 0644 mode applies only when the file is created.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) open_status_ = Status::IoError("cannot create " + path.string() + ": " + std::strerror(errno));
}

FileSink::~FileSink() { (void)Close(); }

Status FileSink::Write(std::string_view bytes) {
  if (fd_ < 0) return Status::IoError("file not open: " + path_.string());
  return WriteAll(fd_, bytes);
}

Status FileSink::Close() {
  if (fd_ < 0) return Status::Ok();
  int rc = ::close(fd_);
  // Cleared before the result is checked, so the destructor never closes the same descriptor
  // again.
  fd_ = -1;
  if (rc != 0) return Status::IoError("cannot close " + path_.string() + ": " + std::strerror(errno));
  return Status::Ok();
}

}  // namespace veltrano::inet
