// Test helper: the real file system that loses power at a chosen change.
// Every creation, write, truncation, move, replacement, deletion and folder
// creation counts as one change; from the chosen one on, nothing reaches the
// disk any more (each change fails), as after a crash or an empty battery.
// Run once without a loss to count the changes, then once per change.
#pragma once

#include <limits>
#include <memory>
#include <utility>

#include "handheld/datastore/file_system.h"

namespace veltrano::trugo::sync::testing {

class PowerLossFileSystem : public FileSystem {
 public:
  // Power goes at change number `loss_at` (0-based); never by default.
  explicit PowerLossFileSystem(long loss_at = std::numeric_limits<long>::max()) : loss_at_(loss_at) {}

  // Changes made (or refused) so far.
  long changes() const { return changes_; }
  bool power_lost() const { return changes_ > loss_at_; }

  Result<std::unique_ptr<RandomAccessFile>> OpenExisting(const std::filesystem::path& p) override {
    return Wrap(real().OpenExisting(p));
  }
  Result<std::unique_ptr<RandomAccessFile>> Create(const std::filesystem::path& p) override {
    if (!Change()) return Lost();
    return Wrap(real().Create(p));
  }
  std::optional<uint64_t> FileSize(const std::filesystem::path& p) override { return real().FileSize(p); }
  Status Move(const std::filesystem::path& a, const std::filesystem::path& b) override {
    return Change() ? real().Move(a, b) : Lost();
  }
  Status Replace(const std::filesystem::path& a, const std::filesystem::path& b) override {
    return Change() ? real().Replace(a, b) : Lost();
  }
  Status Remove(const std::filesystem::path& p) override { return Change() ? real().Remove(p) : Lost(); }
  Result<std::vector<std::string>> ListFiles(const std::filesystem::path& p) override { return real().ListFiles(p); }
  Status CreateFolders(const std::filesystem::path& p) override { return Change() ? real().CreateFolders(p) : Lost(); }
  Status FlushFile(const std::filesystem::path& p) override { return power_lost() ? Lost() : real().FlushFile(p); }
  Status FlushFolder(const std::filesystem::path& p) override { return power_lost() ? Lost() : real().FlushFolder(p); }

 private:
  class File : public RandomAccessFile {
   public:
    File(std::unique_ptr<RandomAccessFile> file, PowerLossFileSystem& fs) : file_(std::move(file)), fs_(fs) {}
    Result<size_t> ReadAt(uint64_t o, void* b, size_t n) override { return file_->ReadAt(o, b, n); }
    Status WriteAt(uint64_t o, const void* d, size_t n) override {
      return fs_.Change() ? file_->WriteAt(o, d, n) : Lost();
    }
    Result<uint64_t> Size() override { return file_->Size(); }
    Status Truncate(uint64_t n) override { return fs_.Change() ? file_->Truncate(n) : Lost(); }

   private:
    std::unique_ptr<RandomAccessFile> file_;
    PowerLossFileSystem& fs_;
  };

  // Counts a change; false when it never reaches the disk.
  bool Change() { return changes_++ < loss_at_; }
  static Status Lost() { return Status::IoError("power lost"); }
  Result<std::unique_ptr<RandomAccessFile>> Wrap(Result<std::unique_ptr<RandomAccessFile>> file) {
    if (!file.ok()) return file;
    return std::unique_ptr<RandomAccessFile>(std::make_unique<File>(std::move(file).value(), *this));
  }
  static FileSystem& real() { return PosixFileSystem(); }

  long loss_at_;
  long changes_ = 0;
};

}  // namespace veltrano::trugo::sync::testing
