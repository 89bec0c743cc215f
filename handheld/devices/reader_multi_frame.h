// The MultiReader's frames, both directions (see docs/readers.md):
//   0x02, class, command, uint16 n, uint16 header sum, n data bytes,
//   uint16 data sum (only when n > 0); integers little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace veltrano::trugo {

namespace multi_frame {
inline constexpr uint8_t kStart = 0x02;
inline constexpr int kHeaderSize = 7;      // start, class, command, n, header sum
inline constexpr int kDataSumSize = 2;
inline constexpr int kMaxReceivedData = 79;  // a frame with n of 80 or more is dropped
inline constexpr int kMaxSentData = 14;      // the show-text command: column, line, 12 characters
// Commands.
inline constexpr char kClassCommand = 'C';
inline constexpr char kClassRequest = 'R';
inline constexpr char kVoltage = 'V';     // 'R','V'
inline constexpr char kClear = 'C';       // 'C','C'
inline constexpr char kShowText = 'S';    // 'C','S'
inline constexpr char kLight = 'L';       // 'C','L'
inline constexpr char kReadOver = 'O';    // 'C','O'
inline constexpr char kReadTag = 'A';     // 'C','A'
inline constexpr char kKey = 'U';         // 'C','U' (received)
// Data of the read command.
inline constexpr uint8_t kReadTagFirst = 30;
inline constexpr uint8_t kReadTagNedap = 0x78;
inline constexpr uint8_t kReadTagIso = 0x86;
// Light numbers.
inline constexpr uint8_t kLightMain = 1;
inline constexpr uint8_t kLightIndicator = 2;
inline constexpr uint8_t kLightAlarm = 4;
}  // namespace multi_frame

struct MultiFrameHeader {
  char frame_class = 0;
  char command = 0;
  uint16_t n = 0;           // number of data bytes
  uint16_t header_sum = 0;
};

// The whole frame for the given class, command and data.
std::vector<uint8_t> EncodeMultiFrame(char frame_class, char command, std::span<const uint8_t> data = {});

// The header of a received frame from its first seven bytes; nullopt when
// the start byte or the header sum is wrong. n is not limited here.
std::optional<MultiFrameHeader> DecodeMultiHeader(std::span<const uint8_t, multi_frame::kHeaderSize> bytes);

// Whether n data bytes followed by their two-byte data sum match the header.
// REQUIRES: data_and_sum.size() == header.n + 2.
bool MultiDataSumMatches(const MultiFrameHeader& header, std::span<const uint8_t> data_and_sum);

}  // namespace veltrano::trugo
