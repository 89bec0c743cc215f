#include "feedlink/ipcc_msg.h"

namespace veltrano::feedlink {

uint16_t ReadLe16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

MessageHeader DecodeHeader(const uint8_t* bytes) {
  MessageHeader header;
  header.id = ReadLe16(bytes + kIdOffset);
  header.destination = bytes[kDestinationOffset];
  header.source = bytes[kSourceOffset];
  header.length = ReadLe16(bytes + kLengthOffset);
  return header;
}

std::vector<uint8_t> EncodeMsg(const TIPCCMsg& message) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kHeaderSize + message.payload.size());
  bytes.push_back(static_cast<uint8_t>(message.id & 0xFF));
  bytes.push_back(static_cast<uint8_t>(message.id >> 8));
  bytes.push_back(message.destination);
  bytes.push_back(message.source);
  bytes.push_back(static_cast<uint8_t>(message.length() & 0xFF));
  bytes.push_back(static_cast<uint8_t>(message.length() >> 8));
  bytes.insert(bytes.end(), message.payload.begin(), message.payload.end());
  return bytes;
}

}  // namespace veltrano::feedlink
