// Test helper: the real file system, with writes to one named file failing
// while a switch is on, so tests can show that a failed write is reported
// and leaves nothing shown as saved.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "handheld/datastore/file_system.h"

namespace veltrano::trugo::testing {

class WriteFaultFileSystem : public FileSystem {
 public:
  // Writes to files named `name` fail while *switch_on is true.
  WriteFaultFileSystem(std::string name, const bool* switch_on) : name_(std::move(name)), on_(switch_on) {}

  Result<std::unique_ptr<RandomAccessFile>> OpenExisting(const std::filesystem::path& p) override {
    return Wrap(p, real().OpenExisting(p));
  }
  Result<std::unique_ptr<RandomAccessFile>> Create(const std::filesystem::path& p) override {
    return Wrap(p, real().Create(p));
  }
  std::optional<uint64_t> FileSize(const std::filesystem::path& p) override { return real().FileSize(p); }
  Status Move(const std::filesystem::path& a, const std::filesystem::path& b) override { return real().Move(a, b); }
  Status Replace(const std::filesystem::path& a, const std::filesystem::path& b) override { return real().Replace(a, b); }
  Status Remove(const std::filesystem::path& p) override { return real().Remove(p); }
  Status FlushFile(const std::filesystem::path& p) override { return real().FlushFile(p); }
  Status FlushFolder(const std::filesystem::path& p) override { return real().FlushFolder(p); }
  Result<std::vector<std::string>> ListFiles(const std::filesystem::path& p) override { return real().ListFiles(p); }
  Status CreateFolders(const std::filesystem::path& p) override { return real().CreateFolders(p); }

 private:
  class Faulty : public RandomAccessFile {
   public:
    Faulty(std::unique_ptr<RandomAccessFile> file, const bool* on) : file_(std::move(file)), on_(on) {}
    Result<size_t> ReadAt(uint64_t o, void* b, size_t n) override { return file_->ReadAt(o, b, n); }
    Status WriteAt(uint64_t o, const void* d, size_t n) override {
      if (*on_) return Status::IoError("storage card full");
      return file_->WriteAt(o, d, n);
    }
    Result<uint64_t> Size() override { return file_->Size(); }
    Status Truncate(uint64_t n) override { return file_->Truncate(n); }

   private:
    std::unique_ptr<RandomAccessFile> file_;
    const bool* on_;
  };

  Result<std::unique_ptr<RandomAccessFile>> Wrap(const std::filesystem::path& p,
                                                 Result<std::unique_ptr<RandomAccessFile>> file) {
    if (!file.ok() || p.filename() != name_) return file;
    return std::unique_ptr<RandomAccessFile>(std::make_unique<Faulty>(std::move(file).value(), on_));
  }
  static FileSystem& real() { return PosixFileSystem(); }

  std::string name_;
  const bool* on_;
};

}  // namespace veltrano::trugo::testing
