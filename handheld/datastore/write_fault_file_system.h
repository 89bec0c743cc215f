// Test helper: the real file system, with writes to one named file failing
// while a switch is on, so tests can show that a failed write is reported
// and leaves nothing shown as saved.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "handheld/datastore/forwarding_file_system.h"

namespace veltrano::trugo::testing {

class WriteFaultFileSystem : public ForwardingFileSystem {
 public:
  enum class Fault {
    kWriteError,  // "storage card full", an input/output error
    kDeviceFull,  // the error of a device with no room left
  };

  // Writes to files named `name` fail while *switch_on is true.
  WriteFaultFileSystem(std::string name, const bool* switch_on, Fault fault = Fault::kWriteError)
      : name_(std::move(name)), on_(switch_on), fault_(fault) {}

 protected:
  std::unique_ptr<RandomAccessFile> Wrap(const std::filesystem::path& p,
                                         std::unique_ptr<RandomAccessFile> file) override {
    if (p.filename() != name_) return file;
    return std::make_unique<Faulty>(std::move(file), p, on_, fault_);
  }

 private:
  class Faulty : public ForwardingFile {
   public:
    Faulty(std::unique_ptr<RandomAccessFile> file, std::filesystem::path path, const bool* on, Fault fault)
        : ForwardingFile(std::move(file)), path_(std::move(path)), on_(on), fault_(fault) {}
    Status WriteAt(uint64_t o, const void* d, size_t n) override {
      if (!*on_) return ForwardingFile::WriteAt(o, d, n);
      if (fault_ == Fault::kDeviceFull) return DeviceFullError(path_);
      return Status::IoError("storage card full");
    }

   private:
    std::filesystem::path path_;
    const bool* on_;
    Fault fault_;
  };

  std::string name_;
  const bool* on_;
  Fault fault_;
};

}  // namespace veltrano::trugo::testing
