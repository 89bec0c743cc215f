// VeltIPCC's reading of the controller's byte stream: the message framing,
// the device table and the queue of device data, through the link the form
// feeds.
//
// Input: one byte, the largest read the socket delivers (0: the whole
// stream at once), then the controller's bytes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "feedlink/ipcc_link.h"
#include "feedlink/message_assembler.h"
#include "fuzz/fuzz_support.h"

namespace veltrano::feedlink {
namespace {

class NullTransport : public LinkTransport {
 public:
  int64_t Send(const std::vector<uint8_t>& bytes) override { return static_cast<int64_t>(bytes.size()); }
};

struct Piece {
  bool refused;
  uint16_t id;
  uint16_t length;
  std::vector<uint8_t> payload;
  bool operator==(const Piece&) const = default;
};

std::vector<Piece> Assemble(std::span<const uint8_t> stream, size_t read_size) {
  MessageAssembler assembler;
  std::vector<Piece> pieces;
  for (size_t at = 0; at < stream.size(); at += read_size) {
    assembler.Append(stream.data() + at, std::min(read_size, stream.size() - at));
    while (auto next = assembler.Next()) {
      pieces.push_back({next->refused, next->header.id, next->header.length, next->message.payload});
    }
  }
  return pieces;
}

}  // namespace
}  // namespace veltrano::feedlink

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::feedlink;
  fuzz::FuzzInput input(data, size);
  const size_t limit = input.Byte();
  const std::span<const uint8_t> stream = input.Rest();
  const size_t read_size = limit == 0 ? std::max<size_t>(stream.size(), 1) : limit;

  // However the stream was cut into reads, the same messages come out.
  fuzz::Check(Assemble(stream, read_size) == Assemble(stream, std::max<size_t>(stream.size(), 1)),
              "the messages depend on how the stream was cut into reads");

  NullTransport transport;
  IpccLink link(transport, LinkHooks{});
  link.OnConnected();
  for (size_t at = 0; at < stream.size(); at += read_size) {
    link.OnData(stream.data() + at, std::min(read_size, stream.size() - at));
  }
  const TDeviceTable& table = link.device_table();
  fuzz::Check(table.count >= 0 && table.count <= static_cast<int16_t>(kMaxDevices), "device count outside the table");
  for (int16_t i = 0; i < table.count; ++i) {
    (void)link.SendSelectDevice(table.records[static_cast<size_t>(i)].device_number());
  }
  (void)link.SendSelectDevice(-1);
  while (link.queued() > 0) {
    int16_t length = 0;
    std::string hex;
    link.PopDataMessage(length, hex);
    fuzz::Check(length >= 0 && static_cast<size_t>(length) <= kMaxPayload, "queued message longer than a message");
    fuzz::Check(hex.size() == 2 * static_cast<size_t>(length), "hexadecimal text does not match the length");
  }
  link.OnDisconnected();
  return 0;
}
