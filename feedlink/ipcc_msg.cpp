/*
 * Converts between the 6-byte little-endian header layout and TIPCCMsg, reading headers from
 * received bytes and writing header plus payload for sending.
 */
#include "feedlink/ipcc_msg.h"

#include "platform/base/byte_order.h"

namespace veltrano::feedlink {

MessageHeader DecodeHeader(const uint8_t* bytes) {
  MessageHeader header;
  // Bytes 3C 01 give id 0x013C = 316.
  header.id = LoadLeU16(bytes + kIdOffset);
  header.destination = bytes[kDestinationOffset];
  header.source = bytes[kSourceOffset];
  header.length = LoadLeU16(bytes + kLengthOffset);
  return header;
}

std::vector<uint8_t> EncodeMsg(const TIPCCMsg& message) {
  std::vector<uint8_t> bytes(kHeaderSize);
  bytes.reserve(kHeaderSize + message.payload.size());
  StoreLeU16(bytes.data() + kIdOffset, message.id);
  bytes[kDestinationOffset] = message.destination;
  bytes[kSourceOffset] = message.source;
  // The length field is taken from the payload size, so header and payload cannot disagree.
  StoreLeU16(bytes.data() + kLengthOffset, message.length());
  bytes.insert(bytes.end(), message.payload.begin(), message.payload.end());
  return bytes;
}

}  // namespace veltrano::feedlink
