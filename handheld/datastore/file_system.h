// The data files' access to the file system: positioned reads and writes on
// files held open, and the few folder operations the data-file set needs.
// Behind an interface so that tests can put a failing file system in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/status.h"

namespace veltrano::trugo {

// One open file. Reads and writes are positioned (they never share a file
// pointer), so every change is written through at its own offset.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;

  // Reads up to `size` bytes at `offset` into `buffer`; returns how many were
  // read, fewer only at the end of the file.
  virtual Result<size_t> ReadAt(uint64_t offset, void* buffer, size_t size) = 0;

  // Writes all `size` bytes at `offset`; the file grows as needed.
  virtual Status WriteAt(uint64_t offset, const void* data, size_t size) = 0;

  // The file's length in bytes.
  virtual Result<uint64_t> Size() = 0;

  // Cuts (or extends with zeros) the file to `size` bytes.
  virtual Status Truncate(uint64_t size) = 0;

  // Puts the file's data on the device (fdatasync): what was written before
  // survives a power loss.
  virtual Status Flush() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading and writing.
  virtual Result<std::unique_ptr<RandomAccessFile>> OpenExisting(const std::filesystem::path& path) = 0;

  // Creates a file (empty; an existing one is emptied) for reading and writing.
  virtual Result<std::unique_ptr<RandomAccessFile>> Create(const std::filesystem::path& path) = 0;

  // The size of a regular file, or nullopt when there is none at `path`.
  virtual std::optional<uint64_t> FileSize(const std::filesystem::path& path) = 0;

  // Moves a file; fails (and changes nothing) when `to` exists already.
  virtual Status Move(const std::filesystem::path& from, const std::filesystem::path& to) = 0;

  // Moves a file over `to`, replacing an existing one in a single step.
  virtual Status Replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;

  virtual Status Remove(const std::filesystem::path& path) = 0;

  // Names of the regular files in `folder`.
  virtual Result<std::vector<std::string>> ListFiles(const std::filesystem::path& folder) = 0;

  virtual Status CreateFolders(const std::filesystem::path& folder) = 0;

  // Puts the folder's entries on the device, so a file created, moved or
  // removed in it stays so after a power loss.
  virtual Status FlushFolder(const std::filesystem::path& folder) = 0;
};

// A write refused because the device has no room left. The message names
// the file: "<name>: the device is full".
Status DeviceFullError(const std::filesystem::path& path);
bool IsDeviceFull(const Status& status);

// The real file system: pread/pwrite on descriptors held open.
FileSystem& PosixFileSystem();

}  // namespace veltrano::trugo
