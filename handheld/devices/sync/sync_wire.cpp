#include "handheld/devices/sync/sync_wire.h"

#include <algorithm>
#include <cstring>

namespace veltrano::trugo::sync {
namespace {

void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void PutMagic(uint8_t* p) { std::memcpy(p, kMagic.data(), kMagicSize); }
bool HasMagic(const uint8_t* p) { return std::memcmp(p, kMagic.data(), kMagicSize) == 0; }

// Copies at most `size` bytes of `text` into a zero-padded field.
void PutText(uint8_t* field, size_t size, std::string_view text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

}  // namespace

DeviceNameField MakeDeviceNameField(std::string_view ansi_name) {
  DeviceNameField field{};
  PutText(field.data(), field.size(), ansi_name);
  return field;
}

std::string FieldText(std::span<const uint8_t> field) {
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}

std::array<uint8_t, kHelloSize> EncodeHello(const DeviceNameField& name, SyncCommand command) {
  std::array<uint8_t, kHelloSize> bytes{};
  PutMagic(bytes.data());
  std::memcpy(bytes.data() + 8, name.data(), kDeviceNameSize);
  PutLe16(bytes.data() + 68, kProtocolNumber);
  PutLe16(bytes.data() + 70, static_cast<uint16_t>(command));
  return bytes;
}

std::array<uint8_t, kReplySize> EncodeMagicValue(int16_t value) {
  std::array<uint8_t, kReplySize> bytes{};
  PutMagic(bytes.data());
  PutLe16(bytes.data() + 8, static_cast<uint16_t>(value));
  return bytes;
}

MagicValue DecodeMagicValue(std::span<const uint8_t, kReplySize> bytes) {
  return MagicValue{HasMagic(bytes.data()), static_cast<int16_t>(GetLe16(bytes.data() + 8))};
}

StatusEntry DecodeStatusEntry(std::span<const uint8_t, kStatusEntrySize> bytes) {
  StatusEntry entry;
  std::memcpy(entry.name.data(), bytes.data(), kDeviceNameSize);
  entry.state = static_cast<int8_t>(bytes[60]);
  std::memcpy(entry.text.data(), bytes.data() + 61, kStatusTextSize);
  return entry;
}

std::array<uint8_t, kFileSetHeaderSize> EncodeFileSetHeader(const FileSetHeader& header) {
  std::array<uint8_t, kFileSetHeaderSize> bytes{};
  PutLe16(bytes.data(), static_cast<uint16_t>(header.count));
  PutLe32(bytes.data() + 2, header.total);
  return bytes;
}

FileSetHeader DecodeFileSetHeader(std::span<const uint8_t, kFileSetHeaderSize> bytes) {
  return FileSetHeader{static_cast<int16_t>(GetLe16(bytes.data())), GetLe32(bytes.data() + 2)};
}

std::array<uint8_t, kFileEntrySize> EncodeFileEntry(const FileEntry& entry) {
  std::array<uint8_t, kFileEntrySize> bytes{};
  PutText(bytes.data(), kFileNameSize, entry.name);
  PutLe32(bytes.data() + kFileNameSize, entry.size);
  return bytes;
}

FileEntry DecodeFileEntry(std::span<const uint8_t, kFileEntrySize> bytes) {
  return FileEntry{FieldText(bytes.first<kFileNameSize>()), GetLe32(bytes.data() + kFileNameSize)};
}

}  // namespace veltrano::trugo::sync
