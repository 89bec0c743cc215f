// Test and benchmark helper: a file system that hands every call to the real
// one. A test file system derives from it and overrides the calls it
// disturbs; Wrap lets it put its own object around each opened file.
#pragma once

#include <memory>
#include <utility>

#include "handheld/datastore/file_system.h"

namespace veltrano::trugo::testing {

class ForwardingFile : public RandomAccessFile {
 public:
  explicit ForwardingFile(std::unique_ptr<RandomAccessFile> file) : file_(std::move(file)) {}
  Result<size_t> ReadAt(uint64_t o, void* b, size_t n) override { return file_->ReadAt(o, b, n); }
  Status WriteAt(uint64_t o, const void* d, size_t n) override { return file_->WriteAt(o, d, n); }
  Result<uint64_t> Size() override { return file_->Size(); }
  Status Truncate(uint64_t n) override { return file_->Truncate(n); }
  Status Flush() override { return file_->Flush(); }

 private:
  std::unique_ptr<RandomAccessFile> file_;
};

class ForwardingFileSystem : public FileSystem {
 public:
  Result<std::unique_ptr<RandomAccessFile>> OpenExisting(const std::filesystem::path& p) override {
    return WrapOpened(p, real().OpenExisting(p));
  }
  Result<std::unique_ptr<RandomAccessFile>> Create(const std::filesystem::path& p) override {
    return WrapOpened(p, real().Create(p));
  }
  std::optional<uint64_t> FileSize(const std::filesystem::path& p) override { return real().FileSize(p); }
  Status Move(const std::filesystem::path& a, const std::filesystem::path& b) override { return real().Move(a, b); }
  Status Replace(const std::filesystem::path& a, const std::filesystem::path& b) override {
    return real().Replace(a, b);
  }
  Status Remove(const std::filesystem::path& p) override { return real().Remove(p); }
  Result<std::vector<std::string>> ListFiles(const std::filesystem::path& p) override { return real().ListFiles(p); }
  Status CreateFolders(const std::filesystem::path& p) override { return real().CreateFolders(p); }
  Status FlushFolder(const std::filesystem::path& p) override { return real().FlushFolder(p); }

 protected:
  // The object the caller gets for the opened file at `path`.
  virtual std::unique_ptr<RandomAccessFile> Wrap(const std::filesystem::path& path,
                                                 std::unique_ptr<RandomAccessFile> file) {
    (void)path;
    return file;
  }
  static FileSystem& real() { return PosixFileSystem(); }

 private:
  Result<std::unique_ptr<RandomAccessFile>> WrapOpened(const std::filesystem::path& p,
                                                       Result<std::unique_ptr<RandomAccessFile>> file) {
    if (!file.ok()) return file;
    return Wrap(p, std::move(file).value());
  }
};

}  // namespace veltrano::trugo::testing
