// Test helper: the real file system until the power goes. Once armed with
// CutAt(n), every change to the device (a write, truncation, creation,
// move, replacement, removal or flush) is counted, and from change number n
// (0-based) on none reaches the device any more, as when the program is
// killed or the battery runs out at that point. A test runs an operation
// over every cut point, then opens the set again with the real file system
// and looks at what the device holds. Armed with FailOnlyAt(n) instead,
// change n alone fails, as a single write error does, and the program goes
// on.
#pragma once

#include <limits>
#include <memory>
#include <utility>

#include "handheld/datastore/forwarding_file_system.h"

namespace veltrano::trugo::testing {

class PowerCutFileSystem : public ForwardingFileSystem {
 public:
  // Unarmed: every change reaches the device.
  PowerCutFileSystem() = default;
  explicit PowerCutFileSystem(int cut_at) { CutAt(cut_at); }

  // Counts changes from now on; change `cut_at` and all after it are lost.
  void CutAt(int cut_at) {
    cut_at_ = cut_at;
    changes_ = 0;
    only_one_ = false;
    lost_ = false;
  }
  // Change `failing` alone fails; the others reach the device.
  void FailOnlyAt(int failing) {
    CutAt(failing);
    only_one_ = true;
  }
  // Whether a change was lost: the operation ran into the cut (or the
  // failing change).
  bool cut() const { return lost_; }

  Result<std::unique_ptr<RandomAccessFile>> Create(const std::filesystem::path& p) override {
    if (!Change()) return PowerOff();
    return ForwardingFileSystem::Create(p);
  }
  Status Move(const std::filesystem::path& a, const std::filesystem::path& b) override {
    return Change() ? ForwardingFileSystem::Move(a, b) : PowerOff();
  }
  Status Replace(const std::filesystem::path& a, const std::filesystem::path& b) override {
    return Change() ? ForwardingFileSystem::Replace(a, b) : PowerOff();
  }
  Status Remove(const std::filesystem::path& p) override {
    return Change() ? ForwardingFileSystem::Remove(p) : PowerOff();
  }
  Status FlushFolder(const std::filesystem::path& p) override {
    return Change() ? ForwardingFileSystem::FlushFolder(p) : PowerOff();
  }

 protected:
  std::unique_ptr<RandomAccessFile> Wrap(const std::filesystem::path&,
                                         std::unique_ptr<RandomAccessFile> file) override {
    return std::make_unique<CutFile>(std::move(file), *this);
  }

 private:
  class CutFile : public ForwardingFile {
   public:
    CutFile(std::unique_ptr<RandomAccessFile> file, PowerCutFileSystem& fs)
        : ForwardingFile(std::move(file)), fs_(fs) {}
    Status WriteAt(uint64_t o, const void* d, size_t n) override {
      return fs_.Change() ? ForwardingFile::WriteAt(o, d, n) : PowerOff();
    }
    Status Truncate(uint64_t n) override { return fs_.Change() ? ForwardingFile::Truncate(n) : PowerOff(); }
    Status Flush() override { return fs_.Change() ? ForwardingFile::Flush() : PowerOff(); }

   private:
    PowerCutFileSystem& fs_;
  };

  // Whether the change about to be made still reaches the device.
  bool Change() {
    const int change = changes_;
    if (changes_ < std::numeric_limits<int>::max()) ++changes_;
    const bool lost = only_one_ ? change == cut_at_ : change >= cut_at_;
    lost_ = lost_ || lost;
    return !lost;
  }
  static Status PowerOff() { return Status::IoError("the power is off"); }

  int cut_at_ = std::numeric_limits<int>::max();
  int changes_ = 0;
  bool only_one_ = false;
  bool lost_ = false;
};

}  // namespace veltrano::trugo::testing
