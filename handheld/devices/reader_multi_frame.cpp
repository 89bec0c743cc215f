/*
 * Builds and checks MultiReader frames. Each frame has a seven-byte header: start byte, class,
 * command, a little-endian length and a header sum over the first five bytes. When there is data,
 * the data follows with a sum that continues from the header sum. EncodeMultiFrame builds frames
 * to send. A received frame goes through DecodeMultiHeader first, because MultiDataSumMatches
 * needs the header's n and header_sum.
 */
#include "handheld/devices/reader_multi_frame.h"

#include "platform/base/byte_order.h"

namespace veltrano::trugo {
namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.resize(out.size() + 2);
  StoreLeU16(out.data() + out.size() - 2, value);
}

// The sum wraps modulo 65536.
uint16_t SumBytes(uint16_t start, std::span<const uint8_t> bytes) {
  uint32_t sum = start;
  for (uint8_t b : bytes) sum += b;
  return static_cast<uint16_t>(sum & 0xFFFF);
}

}  // namespace

std::vector<uint8_t> EncodeMultiFrame(char frame_class, char command, std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  out.reserve(multi_frame::kHeaderSize + data.size() + multi_frame::kDataSumSize);
  out.push_back(multi_frame::kStart);
  out.push_back(static_cast<uint8_t>(frame_class));
  out.push_back(static_cast<uint8_t>(command));
  PutU16(out, static_cast<uint16_t>(data.size()));
  const uint16_t header_sum = SumBytes(0, std::span<const uint8_t>(out.data(), 5));
  PutU16(out, header_sum);
  // A frame without data has no data sum and is exactly seven bytes.
  if (!data.empty()) {
    out.insert(out.end(), data.begin(), data.end());
    // The data sum starts from the header sum, not from zero.
    PutU16(out, SumBytes(header_sum, data));
  }
  return out;
}

std::optional<MultiFrameHeader> DecodeMultiHeader(std::span<const uint8_t, multi_frame::kHeaderSize> bytes) {
  if (bytes[0] != multi_frame::kStart) return std::nullopt;
  MultiFrameHeader header;
  header.frame_class = static_cast<char>(bytes[1]);
  header.command = static_cast<char>(bytes[2]);
  header.n = LoadLeU16(&bytes[3]);
  header.header_sum = LoadLeU16(&bytes[5]);
  if (SumBytes(0, bytes.first(5)) != header.header_sum) return std::nullopt;
  return header;
}

bool MultiDataSumMatches(const MultiFrameHeader& header, std::span<const uint8_t> data_and_sum) {
  // Checking the length first keeps the sum read at index n inside the span.
  if (data_and_sum.size() != static_cast<size_t>(header.n) + multi_frame::kDataSumSize) return false;
  const auto data = data_and_sum.first(header.n);
  return SumBytes(header.header_sum, data) == LoadLeU16(&data_and_sum[header.n]);
}

}  // namespace veltrano::trugo
