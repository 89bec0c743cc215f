/*
 * Helpers shared by the fuzz targets: FuzzInput hands out consecutive pieces of the input by
 * moving one cursor, Fail and Check stop the process with a message, and the folder and file
 * helpers give each run a scratch folder to write to and read back. The scratch folder is made
 * once per process and emptied on every call, so a run gets a clean one only by calling
 * FreshScratchFolder first.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "testing/support/temp_dir.h"

namespace veltrano::fuzz {

std::span<const uint8_t> FuzzInput::Bytes(size_t count) {
  // Asking for more than is left is not an error: with 3 bytes left, Bytes(10) gives those 3 and
  // leaves the cursor at the end.
  const size_t take = std::min(count, remaining());
  const std::span<const uint8_t> piece(data_ + at_, take);
  at_ += take;
  return piece;
}

std::span<const uint8_t> FuzzInput::UpTo(uint8_t separator) {
  const uint8_t* end = data_ + size_;
  const uint8_t* found = std::find(data_ + at_, end, separator);
  const std::span<const uint8_t> piece(data_ + at_, static_cast<size_t>(found - (data_ + at_)));
  // The separator is passed over but not returned; with none found the cursor goes to the end, so
  // later calls give empty pieces. For "ab\0cd": "ab", then "cd", then empty.
  at_ = found == end ? size_ : static_cast<size_t>(found - data_) + 1;
  return piece;
}

void Fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

const std::filesystem::path& FreshScratchFolder() {
  static testsupport::TempDir folder;
  // Errors while emptying are ignored, so an entry that cannot be removed stays behind unreported.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path(), ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  return folder.path();
}

std::map<std::string, std::vector<uint8_t>> SnapshotFolder(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    Check(in.good(), "cannot read back " + entry.path().string());
    files[entry.path().filename().string()] =
        std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  // Truncating replaces whatever an earlier run left at this path.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  Check(out.good(), "the scratch file could not be written");
}

}  // namespace veltrano::fuzz
