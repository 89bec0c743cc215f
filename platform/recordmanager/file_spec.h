// The 512-byte file specification that Stat returns and Create takes: the
// record length, page size, file flags and the key segments of a file. All
// integers little-endian; see docs/format.md for the byte table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace veltrano::recordmanager {

inline constexpr uint32_t kFileSpecSize = 512;

namespace spec_layout {
inline constexpr int kRecordLength = 0;   // uint16: the fixed part of a record
inline constexpr int kPageSize = 2;       // uint16
inline constexpr int kKeyCount = 4;       // uint16
inline constexpr int kRecordCount = 6;    // uint32, filled by Stat, ignored by Create
inline constexpr int kFileFlags = 10;     // uint16
inline constexpr int kPreallocation = 14; // uint16, kept as given
inline constexpr int kHeaderSize = 16;
// One key segment, kSegmentSize bytes from kHeaderSize on:
inline constexpr int kSegmentPosition = 0;      // uint16, 1-based
inline constexpr int kSegmentLength = 2;        // uint16
inline constexpr int kSegmentFlags = 4;         // uint16
inline constexpr int kSegmentUniqueValues = 6;  // uint32, filled by Stat
inline constexpr int kSegmentExtendedType = 10; // uint8
inline constexpr int kSegmentNullValue = 11;    // uint8
inline constexpr int kSegmentSize = 16;
inline constexpr int kMaxSegments = (kFileSpecSize - kHeaderSize) / kSegmentSize;
}  // namespace spec_layout

// File flags.
inline constexpr uint16_t kFileVariableLength = 0x0001;  // records may be longer than the record length

// Key segment flags.
inline constexpr uint16_t kKeyDuplicates = 0x0001;  // several records may share the key's value
inline constexpr uint16_t kKeyModifiable = 0x0002;
inline constexpr uint16_t kKeyBinary = 0x0004;
inline constexpr uint16_t kKeySegmented = 0x0010;   // the next segment belongs to the same key

struct KeySegment {
  uint16_t position = 1;  // 1-based offset in the record
  uint16_t length = 0;
  uint16_t flags = 0;
  uint8_t extended_type = 0;
  uint8_t null_value = 0;
};

struct FileSpec {
  uint16_t record_length = 0;
  uint16_t page_size = 4096;
  uint16_t file_flags = 0;
  uint16_t preallocation = 0;
  // The keys, each a list of segments; key n is keys[n].
  std::vector<std::vector<KeySegment>> keys;

  bool variable_length() const { return (file_flags & kFileVariableLength) != 0; }
  bool AllowsDuplicates(size_t key) const { return (keys[key].front().flags & kKeyDuplicates) != 0; }
  // The bytes of key `key` of `record`. REQUIRES: the record holds the fixed part.
  std::string KeyValue(size_t key, std::span<const uint8_t> record) const;
  size_t KeyLength(size_t key) const;
};

// Encodes `spec` into `out` (kFileSpecSize bytes, zero where unused), with
// the record count and the per-key counts of unique values.
void EncodeFileSpec(const FileSpec& spec, uint32_t record_count, const std::vector<uint32_t>& unique_values,
                    std::span<uint8_t, kFileSpecSize> out);

// The bytes a specification of `spec` takes (header and segments).
uint32_t EncodedSpecSize(const FileSpec& spec);

// Reads and checks a specification given to Create into `spec`. Returns the
// record manager's status: 0, or the page size, number of keys, key
// position, record length or key length status for a bad specification, and
// the data buffer length status when `bytes` is shorter than its segments.
int16_t DecodeFileSpec(std::span<const uint8_t> bytes, FileSpec* spec);

}  // namespace veltrano::recordmanager
