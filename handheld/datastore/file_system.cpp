/*
 * Implements FileSystem and RandomAccessFile with POSIX calls on Linux. Posix opens paths into
 * PosixFile objects. Each PosixFile owns a descriptor and does positioned reads and writes, size,
 * truncate and data flush on it. Folder operations call the OS or std::filesystem directly. Each
 * errno failure passes through ErrnoStatus, which turns a full disk or quota into the Unavailable
 * status that IsDeviceFull checks for.
 */
#include "handheld/datastore/file_system.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace veltrano::trugo {
namespace {

Status ErrnoStatus(const std::string& what, const std::filesystem::path& path, int error) {
  // Other errors carry what failed, the path and the strerror text.
  if (error == ENOSPC || error == EDQUOT) return DeviceFullError(path);
  return Status::IoError(what + " " + path.string() + ": " + std::strerror(error));
}

class PosixFile : public RandomAccessFile {
 public:
  PosixFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override { ::close(fd_); }
  // The object owns the descriptor, so copying is deleted to keep it from being closed twice.
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  // pread may return fewer bytes than asked, so the call loops. EINTR retries, and a return of 0
  // means end of file, so the result can be short and callers compare it with the size they asked
  // for.
  Result<size_t> ReadAt(uint64_t offset, void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, size - done,
                                static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrnoStatus("cannot read", path_, errno);
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

  // pwrite may also write only part, so the loop resumes from done. On success every byte has been
  // written; EINTR retries.
  Status WriteAt(uint64_t offset, const void* data, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(fd_, static_cast<const char*>(data) + done, size - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrnoStatus("cannot write", path_, errno);
      }
      done += static_cast<size_t>(n);
    }
    return Status::Ok();
  }

  Result<uint64_t> Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return ErrnoStatus("cannot stat", path_, errno);
    return static_cast<uint64_t>(st.st_size);
  }

  Status Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return ErrnoStatus("cannot truncate", path_, errno);
    return Status::Ok();
  }

  Status Flush() override {
    // fdatasync pushes the written data, and the metadata needed to read it back, to the device.
    if (::fdatasync(fd_) != 0) return ErrnoStatus("cannot flush", path_, errno);
    return Status::Ok();
  }

 private:
  int fd_;
  std::filesystem::path path_;
};

class Posix : public FileSystem {
 public:
  Result<std::unique_ptr<RandomAccessFile>> OpenExisting(const std::filesystem::path& path) override {
    return OpenWith(path, O_RDWR | O_CLOEXEC, "cannot open");
  }

  Result<std::unique_ptr<RandomAccessFile>> Create(const std::filesystem::path& path) override {
    // O_TRUNC empties a file that already exists. The 0644 mode in OpenWith matters only when
    // O_CREAT makes a new file.
    return OpenWith(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, "cannot create");
  }

  std::optional<uint64_t> FileSize(const std::filesystem::path& path) override {
    struct stat st;
    // A missing path, a folder or any other non-regular file gives nullopt rather than an error.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
  }

  Status Move(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // RENAME_NOREPLACE makes the move fail with EEXIST rather than overwrite an existing target.
    // Replace below uses rename, which swaps the target in one step.
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
      return ErrnoStatus("cannot move " + from.string() + " to", to, errno);
    }
    return Status::Ok();
  }

  Status Replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return ErrnoStatus("cannot move " + from.string() + " to", to, errno);
    return Status::Ok();
  }

  Status Remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0) return ErrnoStatus("cannot delete", path, errno);
    return Status::Ok();
  }

  Result<std::vector<std::string>> ListFiles(const std::filesystem::path& folder) override {
    std::error_code ec;
    std::vector<std::string> names;
    // The error_code overloads end the walk at the first error without throwing, and that error is
    // reported for the whole listing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    }
    if (ec) return Status::IoError("cannot list " + folder.string() + ": " + ec.message());
    return names;
  }

  Status CreateFolders(const std::filesystem::path& folder) override {
    std::error_code ec;
    // create_directories makes every missing parent and does not fail when the folder already
    // exists.
    std::filesystem::create_directories(folder, ec);
    if (ec) return Status::IoError("cannot create " + folder.string() + ": " + ec.message());
    return Status::Ok();
  }

  Status FlushFolder(const std::filesystem::path& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrnoStatus("cannot open", folder, errno);
    // fsync on the folder makes the entries created, renamed or removed in it durable.
    const int result = ::fsync(fd);
    // errno is saved before close, which could overwrite it.
    const int error = errno;
    ::close(fd);
    if (result != 0) return ErrnoStatus("cannot flush", folder, error);
    return Status::Ok();
  }

 private:
  static Result<std::unique_ptr<RandomAccessFile>> OpenWith(const std::filesystem::path& path, int flags,
                                                            const char* what) {
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return ErrnoStatus(what, path, errno);
    return std::unique_ptr<RandomAccessFile>(std::make_unique<PosixFile>(fd, path));
  }
};

}  // namespace

// The data store's own files raise no other Unavailable, so the kind alone
// tells a full device.
Status DeviceFullError(const std::filesystem::path& path) {
  return Status::Unavailable(path.filename().string() + ": the device is full");
}

bool IsDeviceFull(const Status& status) { return status.kind() == StatusKind::kUnavailable; }

FileSystem& PosixFileSystem() {
  static Posix instance;
  return instance;
}

}  // namespace veltrano::trugo
