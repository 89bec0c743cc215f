/*
 * Each Encode fills a zeroed array at fixed byte offsets, and each Decode reads the same offsets
 * back into a plain struct. The hello holds the magic at 0, the 60-byte name at 8, the protocol
 * number at 68 and the command at 70. A reply or short message holds the magic and then an int16
 * at 8. A status entry holds the name at 0..59, the state byte at 60 and the text at 61..76.
 * Multi-byte integers go through the little-endian store and load helpers, so the bytes do not
 * depend on the host's byte order.
 */
#include "handheld/devices/sync/sync_wire.h"

#include <algorithm>
#include <cstring>

#include "platform/base/byte_order.h"

namespace veltrano::trugo::sync {
namespace {

void PutMagic(uint8_t* p) { std::memcpy(p, kMagic.data(), kMagicSize); }
// Compares exactly kMagicSize bytes. A decoded reply still carries its value when this fails, so
// magic_ok is the only sign of a bad reply.
bool HasMagic(const uint8_t* p) { return std::memcmp(p, kMagic.data(), kMagicSize) == 0; }

// Copies at most `size` bytes of `text` into a zero-padded field. Unlike the
// record fields, a text may fill its wire field with no terminator.
void PutText(uint8_t* field, size_t size, std::string_view text) {
  // Zeroing first pads a short text. A text of `size` bytes or more is cut to `size` with no
  // terminator; for example, 70 characters leave 60.
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

}  // namespace

DeviceNameField MakeDeviceNameField(std::string_view ansi_name) {
  DeviceNameField field{};
  PutText(field.data(), field.size(), ansi_name);
  return field;
}

std::string FieldText(std::span<const uint8_t> field) { return LoadFixedText(field); }

std::array<uint8_t, kHelloSize> EncodeHello(const DeviceNameField& name, SyncCommand command) {
  std::array<uint8_t, kHelloSize> bytes{};
  PutMagic(bytes.data());
  // Offset 8 is right after the magic. The name is copied whole, including its zero padding.
  std::memcpy(bytes.data() + 8, name.data(), kDeviceNameSize);
  StoreLeU16(bytes.data() + 68, kProtocolNumber);
  // The enum's value is stored as an int16; kPollWithData (6) becomes the bytes 06 00.
  StoreLe16(bytes.data() + 70, static_cast<int16_t>(command));
  return bytes;
}

std::array<uint8_t, kReplySize> EncodeMagicValue(int16_t value) {
  std::array<uint8_t, kReplySize> bytes{};
  PutMagic(bytes.data());
  StoreLe16(bytes.data() + 8, value);
  return bytes;
}

MagicValue DecodeMagicValue(std::span<const uint8_t, kReplySize> bytes) {
  return MagicValue{HasMagic(bytes.data()), LoadLe16(bytes.data() + 8)};
}

StatusEntry DecodeStatusEntry(std::span<const uint8_t, kStatusEntrySize> bytes) {
  StatusEntry entry;
  std::memcpy(entry.name.data(), bytes.data(), kDeviceNameSize);
  // The byte is read as signed, so 0xFF gives -1, the same value as kNotListed.
  entry.state = static_cast<int8_t>(bytes[60]);
  std::memcpy(entry.text.data(), bytes.data() + 61, kStatusTextSize);
  return entry;
}

std::array<uint8_t, kFileSetHeaderSize> EncodeFileSetHeader(const FileSetHeader& header) {
  std::array<uint8_t, kFileSetHeaderSize> bytes{};
  StoreLe16(bytes.data(), header.count);
  // The total starts at offset 2, directly after the 2-byte count, with no padding between them.
  StoreLeU32(bytes.data() + 2, header.total);
  return bytes;
}

FileSetHeader DecodeFileSetHeader(std::span<const uint8_t, kFileSetHeaderSize> bytes) {
  return FileSetHeader{LoadLe16(bytes.data()), LoadLeU32(bytes.data() + 2)};
}

std::array<uint8_t, kFileEntrySize> EncodeFileEntry(const FileEntry& entry) {
  std::array<uint8_t, kFileEntrySize> bytes{};
  PutText(bytes.data(), kFileNameSize, entry.name);
  StoreLeU32(bytes.data() + kFileNameSize, entry.size);
  return bytes;
}

FileEntry DecodeFileEntry(std::span<const uint8_t, kFileEntrySize> bytes) {
  // first<kFileNameSize>() keeps the name inside its 60 bytes. The size follows at offset 60.
  return FileEntry{FieldText(bytes.first<kFileNameSize>()), LoadLeU32(bytes.data() + kFileNameSize)};
}

}  // namespace veltrano::trugo::sync
