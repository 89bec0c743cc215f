/*
 * Converts a FileSpec to and from its fixed 512-byte little-endian form, and reads key bytes out
 * of records. EncodeFileSpec zero-fills the output, writes the header, then writes the segments of
 * every key back to back. DecodeFileSpec walks the same layout and ends each key at its first
 * segment without kKeySegmented. It checks page size, record length, key count and segment bounds,
 * and returns a status. It fills a local FileSpec and moves it into `spec` only on success.
 */
#include "platform/recordmanager/file_spec.h"

#include <algorithm>

#include "platform/base/byte_order.h"
#include "platform/recordmanager/record_manager.h"

namespace veltrano::recordmanager {

namespace sl = spec_layout;

// Segments are joined in the order listed, not in record order, and positions are 1-based.
// Segments {5,6} and {3,2} take record bytes 5–10 and then 3–4, 8 bytes in all. Nothing checks
// bounds: the record must reach the last byte of every segment, and `key` must be a valid index.
std::string FileSpec::KeyValue(size_t key, std::span<const uint8_t> record) const {
  std::string value;
  for (const KeySegment& segment : keys[key]) {
    value.append(reinterpret_cast<const char*>(record.data()) + segment.position - 1, segment.length);
  }
  return value;
}

// The sum of the segment lengths, which is the size of what KeyValue returns.
size_t FileSpec::KeyLength(size_t key) const {
  size_t length = 0;
  for (const KeySegment& segment : keys[key]) length += segment.length;
  return length;
}

// Two keys of 2 and 1 segments take 16 + 3 * 16 = 64 bytes.
uint32_t EncodedSpecSize(const FileSpec& spec) {
  uint32_t segments = 0;
  for (const auto& key : spec.keys) segments += static_cast<uint32_t>(key.size());
  return sl::kHeaderSize + segments * sl::kSegmentSize;
}

void EncodeFileSpec(const FileSpec& spec, uint32_t record_count, const std::vector<uint32_t>& unique_values,
                    std::span<uint8_t, kFileSpecSize> out) {
  // The zero fill leaves the tail after the last segment zero, as well as header bytes 12–13,
  // which no field uses.
  std::fill(out.begin(), out.end(), 0);
  uint8_t* p = out.data();
  StoreLeU16(p + sl::kRecordLength, spec.record_length);
  StoreLeU16(p + sl::kPageSize, spec.page_size);
  StoreLeU16(p + sl::kKeyCount, static_cast<uint16_t>(spec.keys.size()));
  StoreLeU32(p + sl::kRecordCount, record_count);
  StoreLeU16(p + sl::kFileFlags, spec.file_flags);
  StoreLeU16(p + sl::kPreallocation, spec.preallocation);
  uint8_t* segment_bytes = p + sl::kHeaderSize;
  for (size_t key = 0; key < spec.keys.size(); ++key) {
    // unique_values may be shorter than the key list, and missing keys get 0. Every segment of a
    // key carries the same count.
    const uint32_t unique = key < unique_values.size() ? unique_values[key] : 0;
    for (const KeySegment& segment : spec.keys[key]) {
      StoreLeU16(segment_bytes + sl::kSegmentPosition, segment.position);
      StoreLeU16(segment_bytes + sl::kSegmentLength, segment.length);
      StoreLeU16(segment_bytes + sl::kSegmentFlags, segment.flags);
      StoreLeU32(segment_bytes + sl::kSegmentUniqueValues, unique);
      segment_bytes[sl::kSegmentExtendedType] = segment.extended_type;
      segment_bytes[sl::kSegmentNullValue] = segment.null_value;
      segment_bytes += sl::kSegmentSize;
    }
  }
}

int16_t DecodeFileSpec(std::span<const uint8_t> bytes, FileSpec* spec) {
  // At least the 16 header bytes must be present before any field is read.
  if (bytes.size() < static_cast<size_t>(sl::kHeaderSize)) return kStatusDataBufferLength;
  const uint8_t* p = bytes.data();
  FileSpec decoded;
  decoded.record_length = LoadLeU16(p + sl::kRecordLength);
  decoded.page_size = LoadLeU16(p + sl::kPageSize);
  decoded.file_flags = LoadLeU16(p + sl::kFileFlags);
  decoded.preallocation = LoadLeU16(p + sl::kPreallocation);
  const uint16_t key_count = LoadLeU16(p + sl::kKeyCount);
  // The page size must be a multiple of 512 between 512 and 16384: 1000 and 32768 both fail.
  if (decoded.page_size < 512 || decoded.page_size > 16384 || decoded.page_size % 512 != 0) return kStatusPageSize;
  // Four bytes at least: the smallest record the record manager keeps.
  if (decoded.record_length < 4) return kStatusRecordLength;
  // Each key needs at least one segment, so the key count is bounded by kMaxSegments, (512 - 16) /
  // 16 = 31.
  if (key_count > sl::kMaxSegments) return kStatusNumberOfKeys;

  size_t offset = sl::kHeaderSize;
  for (uint16_t key = 0; key < key_count; ++key) {
    std::vector<KeySegment> segments;
    size_t key_length = 0;
    while (true) {
      // The fixed 512 bytes are checked first. A chain of segments that runs past the
      // specification then gives the number of keys status even when `bytes` is longer. Only after
      // that does a short buffer give the data buffer length status.
      if (offset + sl::kSegmentSize > kFileSpecSize) return kStatusNumberOfKeys;
      if (offset + sl::kSegmentSize > bytes.size()) return kStatusDataBufferLength;
      const uint8_t* s = p + offset;
      KeySegment segment;
      segment.position = LoadLeU16(s + sl::kSegmentPosition);
      segment.length = LoadLeU16(s + sl::kSegmentLength);
      segment.flags = LoadLeU16(s + sl::kSegmentFlags);
      segment.extended_type = s[sl::kSegmentExtendedType];
      segment.null_value = s[sl::kSegmentNullValue];
      offset += sl::kSegmentSize;
      if (segment.length == 0) return kStatusKeyLength;
      // position + length - 1 is the last byte of the segment, computed in int so it cannot wrap.
      // Position 27 with length 1 fails against a record length of 26.
      if (segment.position == 0 || segment.position + segment.length - 1 > decoded.record_length) {
        return kStatusKeyPosition;
      }
      key_length += segment.length;
      // The limit of 255 applies to the whole key, summed over its segments.
      if (key_length > 255) return kStatusKeyLength;
      segments.push_back(segment);
      if ((segment.flags & kKeySegmented) == 0) break;
    }
    decoded.keys.push_back(std::move(segments));
  }
  *spec = std::move(decoded);
  return kStatusOk;
}

}  // namespace veltrano::recordmanager
