// The messages the handheld and the desktop synchronisation service VeltSync
// exchange over TCP. Every integer is little-endian, fields follow each other
// without padding, texts are 8-bit ANSI and zero-padded to their width (a
// text that fills its field has no terminator). docs/protocol.md has the byte
// tables; the desktop side relies on them, so they never change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace veltrano::trugo::sync {

inline constexpr std::string_view kMagic = "Veltrano";  // no terminator on the wire
inline constexpr size_t kMagicSize = 8;
inline constexpr size_t kDeviceNameSize = 60;
inline constexpr uint16_t kProtocolNumber = 102;

inline constexpr size_t kHelloSize = kMagicSize + kDeviceNameSize + 2 + 2;  // 72
inline constexpr size_t kReplySize = kMagicSize + 2;                        // 10
inline constexpr size_t kShortMessageSize = kMagicSize + 2;                 // 10

inline constexpr size_t kStatusTextSize = 16;
inline constexpr size_t kStatusEntrySize = kDeviceNameSize + 1 + kStatusTextSize;  // 77
inline constexpr size_t kMaxStatusEntries = 20;
inline constexpr size_t kStatusListSize = kMaxStatusEntries * kStatusEntrySize;    // 1540

inline constexpr size_t kFileSetHeaderSize = 2 + 4;        // 6
inline constexpr size_t kFileNameSize = 60;
inline constexpr size_t kFileEntrySize = kFileNameSize + 4;  // 64
inline constexpr size_t kMaxFiles = 50;

// The command of a hello (int16).
enum class SyncCommand : int16_t {
  kTest = 0,          // does the server know this device? (2 = unknown, expected)
  kSend = 1,          // upload the file set; the local copies are deleted after
  kGet = 2,           // download the set the desktop prepared
  kCreateDevice = 3,  // register this device
  kBackupSend = 4,    // upload as a backup; nothing is deleted
  kPoll = 5,          // status poll without local data
  kPollWithData = 6,  // status poll while local data is pending
};

// A device's job state on the server (int8 of a status entry).
enum class SyncJobState : int8_t {
  kEmpty = 0,
  kPcExporting = 1,
  kReadyForPda = 2,
  kPdaReceiving = 3,
  kInPda = 4,
  kPdaSending = 5,
  kReadyForPc = 6,
  kPcImporting = 7,
  kCreated = 8,
  kBackup = 9,
};
// The state kept for a device that the list does not name.
inline constexpr int8_t kNotListed = -1;

// Reply status values.
inline constexpr int16_t kStatusAccepted = 0;
inline constexpr int16_t kStatusUnknownDevice = 2;

// Short message values.
inline constexpr int16_t kShortGoOn = 0;
inline constexpr int16_t kShortStartTransfer = 1;

using DeviceNameField = std::array<uint8_t, kDeviceNameSize>;

// The device name as its wire field: at most 60 bytes, zero-padded.
DeviceNameField MakeDeviceNameField(std::string_view ansi_name);
// The text of a fixed field: up to the first zero, never past the field.
std::string FieldText(std::span<const uint8_t> field);

std::array<uint8_t, kHelloSize> EncodeHello(const DeviceNameField& name, SyncCommand command);

// The reply and the short message share one layout: magic + int16.
struct MagicValue {
  bool magic_ok = false;
  int16_t value = 0;
};
std::array<uint8_t, kReplySize> EncodeMagicValue(int16_t value);
MagicValue DecodeMagicValue(std::span<const uint8_t, kReplySize> bytes);

struct StatusEntry {
  DeviceNameField name{};
  int8_t state = kNotListed;
  std::array<uint8_t, kStatusTextSize> text{};
};
StatusEntry DecodeStatusEntry(std::span<const uint8_t, kStatusEntrySize> bytes);

// The count byte of a status list is signed: 128..255 mean an empty list.
inline int StatusListCount(uint8_t count_byte) { return static_cast<int8_t>(count_byte); }

struct FileSetHeader {
  int16_t count = 0;
  uint32_t total = 0;  // sum of the file sizes
};
std::array<uint8_t, kFileSetHeaderSize> EncodeFileSetHeader(const FileSetHeader& header);
FileSetHeader DecodeFileSetHeader(std::span<const uint8_t, kFileSetHeaderSize> bytes);

struct FileEntry {
  std::string name;  // ANSI, without folder, at most 60 bytes
  uint32_t size = 0;
};
// REQUIRES: entry.name has at most 60 bytes (longer names are cut).
std::array<uint8_t, kFileEntrySize> EncodeFileEntry(const FileEntry& entry);
FileEntry DecodeFileEntry(std::span<const uint8_t, kFileEntrySize> bytes);

}  // namespace veltrano::trugo::sync
