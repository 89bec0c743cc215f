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

// A sow file whose sows (all the desktop's) carry these numbers.
inline Bytes SowFileBytes(const std::vector<std::string>& numbers, int32_t generation = 1) {
  Bytes b = HeaderBytes(static_cast<int32_t>(numbers.size()), 0, generation);
  for (size_t i = 0; i < numbers.size(); ++i) Append(b, SowBytes(static_cast<int>(i + 1), numbers[i]));
  return b;
}

// A 44-byte event record: animal, kindFlags, day, then `kind_fields` from
// offset 11 on.
inline Bytes EventBytes(int animal, int kind_flags, int day, const Bytes& kind_fields = {}) {
  Bytes b;
  PutLe16(b, animal);
  b.push_back(static_cast<uint8_t>(kind_flags));
  b.push_back(0);
  PutLe16(b, day);
  PutZeros(b, 5);
  Append(b, kind_fields);
  PutZeros(b, 44 - b.size());
  return b;
}

// An 87-byte gilt record: byte 1 the desktop's own, breed "LY" at 4, birth
// day at 9 (unaligned), ear tag "E7" at 11, index 112 at 18, sex 20,
// transponder 28, order 32, status 34, DyrId 53.
inline Bytes GiltBytes(std::string_view dyr_id, int birth_day, int sex = 0, int32_t tag = 0, int order = -1,
                       int status = 0) {
  Bytes b(87, 0);
  b[1] = 0x7E;
  b[4] = 'L';
  b[5] = 'Y';
  b[9] = static_cast<uint8_t>(birth_day & 0xFF);
  b[10] = static_cast<uint8_t>((birth_day >> 8) & 0xFF);
  b[11] = 'E';
  b[12] = '7';
  b[18] = 112;
  b[20] = static_cast<uint8_t>(sex);
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(28 + i)] = static_cast<uint8_t>((tag >> (8 * i)) & 0xFF);
  b[32] = static_cast<uint8_t>(order & 0xFF);
  b[33] = static_cast<uint8_t>((order >> 8) & 0xFF);
  b[34] = static_cast<uint8_t>(status);
  std::copy(dyr_id.begin(), dyr_id.end(), b.begin() + 53);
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
