// What the fuzz targets share: a reader that cuts the input into the pieces
// a target needs, the check that turns a broken promise into a crash the
// fuzzer reports, and a scratch folder for targets that work on files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::fuzz {

// Hands out the input front to back. A piece the input no longer holds reads
// as zero or as the bytes that are left, so every input is usable.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ == size_; }
  size_t remaining() const { return size_ - at_; }

  uint8_t Byte() { return empty() ? 0 : data_[at_++]; }
  // Little-endian.
  uint16_t Uint16() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
  }
  // The next `count` bytes, or the rest when fewer are left.
  std::span<const uint8_t> Bytes(size_t count);
  // The bytes up to the next `separator` (which is skipped), or the rest.
  std::span<const uint8_t> UpTo(uint8_t separator);
  std::span<const uint8_t> Rest() { return Bytes(remaining()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

inline std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Ends the run with `what`: a promise of the code under test that the input
// broke. Check does so when `condition` does not hold.
[[noreturn]] void Fail(std::string_view what);
inline void Check(bool condition, std::string_view what) {
  if (!condition) Fail(what);
}

// An empty folder of this process's own (made at the first call, emptied at
// each call, removed at exit).
const std::filesystem::path& FreshScratchFolder();

// Every file of `folder` by name, with its bytes: what a run may not change.
std::map<std::string, std::vector<uint8_t>> SnapshotFolder(const std::filesystem::path& folder);

// Writes `bytes` as the file `path` (replacing it).
void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace veltrano::fuzz
