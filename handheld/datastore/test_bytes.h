// Byte-by-byte fixture helpers for the data-store tests: files are built
// here by hand, never with the codecs under test.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::trugo::testing {

using Bytes = std::vector<uint8_t>;

inline void PutLe16(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

inline void PutLe32(Bytes& b, int64_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

inline int32_t Le32At(const Bytes& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

inline int16_t Le16At(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

// A data-file header: base, added, generation.
inline Bytes HeaderBytes(int32_t base, int32_t added, int32_t generation) {
  Bytes b;
  PutLe32(b, base);
  PutLe32(b, added);
  PutLe32(b, generation);
  return b;
}

inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

inline void PutZeros(Bytes& b, size_t n) { b.insert(b.end(), n, 0); }

// A 100-byte sow record: file number at 0, kind 1 at 2, number at 11.
inline Bytes SowBytes(int file_number, std::string_view number) {
  Bytes b;
  PutLe16(b, file_number);
  PutLe16(b, 1);
  PutZeros(b, 7);
  b.insert(b.end(), number.begin(), number.end());
  PutZeros(b, 100 - b.size());
  return b;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh, empty folder for one test.
inline std::filesystem::path FreshFolder(std::string_view name) {
  const char* out = std::getenv("VELTRANO_TEST_OUTPUT");
  std::filesystem::path base = out ? out : std::filesystem::temp_directory_path();
  std::filesystem::path folder = base / (std::string(name) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace veltrano::trugo::testing
