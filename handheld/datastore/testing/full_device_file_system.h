// Test helper: the real file system on a card with `room` bytes left. A
// write or truncation that makes a file longer takes its growth from the
// room; once the room does not cover it, it fails as a full device does
// (DeviceFullError). Rewriting bytes a file holds already needs no room, and
// files can still be created empty, moved and removed, as on a full card.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "handheld/datastore/forwarding_file_system.h"

namespace veltrano::trugo::testing {

class FullDeviceFileSystem : public ForwardingFileSystem {
 public:
  explicit FullDeviceFileSystem(uint64_t room) : room_(room) {}

  uint64_t room() const { return room_; }

 protected:
  std::unique_ptr<RandomAccessFile> Wrap(const std::filesystem::path& p,
                                         std::unique_ptr<RandomAccessFile> file) override {
    return std::make_unique<GrowingFile>(std::move(file), p, room_);
  }

 private:
  class GrowingFile : public ForwardingFile {
   public:
    GrowingFile(std::unique_ptr<RandomAccessFile> file, std::filesystem::path path, uint64_t& room)
        : ForwardingFile(std::move(file)), path_(std::move(path)), room_(room) {}
    Status WriteAt(uint64_t o, const void* d, size_t n) override {
      if (Status s = TakeRoomFor(o + n); !s.ok()) return s;
      return ForwardingFile::WriteAt(o, d, n);
    }
    Status Truncate(uint64_t n) override {
      if (Status s = TakeRoomFor(n); !s.ok()) return s;
      return ForwardingFile::Truncate(n);
    }

   private:
    Status TakeRoomFor(uint64_t end) {
      auto size = Size();
      if (!size.ok()) return size.status();
      const uint64_t growth = end > *size ? end - *size : 0;
      if (growth > room_) return DeviceFullError(path_);
      room_ -= growth;
      return Status::Ok();
    }

    std::filesystem::path path_;
    uint64_t& room_;
  };

  uint64_t room_;
};

}  // namespace veltrano::trugo::testing
