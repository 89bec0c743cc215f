/*
 * Holds the link's side of the controller protocol. Socket bytes go through the assembler into
 * DispatchMsg, which updates the address, the device table or the data queue, answers pings and
 * logs selection results. Outgoing stamps each message with the controller as destination and the
 * current AppID as source, and messages leave through the transport. The automation calls
 * SendSelectDevice, SendDataMessage and PopDataMessage read that same state.
 */
#include "feedlink/ipcc_link.h"

#include <algorithm>

#include "feedlink/hex_text.h"

namespace veltrano::feedlink {
namespace {

// Message 22: result byte, text length at 17, text from 18.
constexpr size_t kSelectResultOffset = 0;
constexpr size_t kSelectTextLengthOffset = 17;
constexpr size_t kSelectTextOffset = 18;
// Appended after the 16-byte device key, which makes the selection payload 17 bytes.
constexpr uint8_t kSelectTrailer = 3;

}  // namespace

IpccLink::IpccLink(LinkTransport& transport, LinkHooks hooks) : transport_(transport), hooks_(std::move(hooks)) {}

void IpccLink::LogLine(const std::string& text) {
  // Without a log hook the lines are dropped.
  if (hooks_.log_line) hooks_.log_line(text);
}

void IpccLink::OnConnecting() { LogLine("Connecting"); }
void IpccLink::OnConnected() { LogLine("Connected"); }
void IpccLink::OnDisconnected() { LogLine("Disconnected"); }
void IpccLink::OnError(int code) { LogLine("Error!    Code: " + std::to_string(code)); }

void IpccLink::OnData(const uint8_t* data, size_t size) {
  // Bytes are appended first, so a message split over several reads is dispatched once its last
  // byte has arrived; the loop then drains every whole message the buffer holds.
  assembler_.Append(data, size);
  while (std::optional<AssembledMessage> next = assembler_.Next()) {
    // A header announcing more than kMaxPayload bytes is logged and not dispatched, and the stream
    // goes on with the next message.
    if (next->refused) {
      LogLine("Message " + std::to_string(next->header.id) + " refused: it announces " +
              std::to_string(next->header.length) + " payload bytes, at most " + std::to_string(kMaxPayload) +
              " fit");
      continue;
    }
    DispatchMsg(next->message);
  }
}

void IpccLink::DispatchMsg(const TIPCCMsg& message) {
  switch (message.id) {
    case kAssignAddress:
      // The address travels in the destination byte and becomes the source of everything sent
      // afterwards; before any message 3 the source is 0.
      app_id_ = message.destination;
      if (hooks_.address_assigned) hooks_.address_assigned(app_id_);
      break;
    case kPing:
      // Answered with an empty message 5, even before an address has arrived.
      SendMsg(Outgoing(kPingAnswer));
      break;
    case kClose:
      if (hooks_.close_requested) hooks_.close_requested();
      break;
    case kDeviceTable:
      // Each table replaces the previous one whole, so a selection searches the latest table.
      device_table_ = TDeviceTable::FromPayload(message.payload);
      break;
    case kSelectResult: {
      const std::vector<uint8_t>& payload = message.payload;
      // An empty payload counts as a failed selection.
      const bool selected = payload.size() > kSelectResultOffset && payload[kSelectResultOffset] != 0;
      if (selected) {
        LogLine("Device selected ");
        break;
      }
      // The text is what the payload holds of it, up to a zero byte.
      std::string text;
      if (payload.size() > kSelectTextLengthOffset) {
        const size_t announced = payload[kSelectTextLengthOffset];
        // Taking the smaller of the announced and the received length keeps reads inside the
        // payload: announced 9 with 2 text bytes received copies 2.
        const size_t available = payload.size() > kSelectTextOffset ? payload.size() - kSelectTextOffset : 0;
        for (size_t i = 0; i < std::min(announced, available); ++i) {
          const char c = static_cast<char>(payload[kSelectTextOffset + i]);
          if (c == '\0') break;
          text.push_back(c);
        }
      }
      LogLine("Error selecting device:" + text);
      break;
    }
    case kDataFromDevice:
      // Queued as a copy, in arrival order, for PopDataMessage.
      queue_.push_back(message);
      break;
    default:
      break;  // other messages are not the link's business
  }
}

TIPCCMsg IpccLink::Outgoing(uint16_t id) const {
  TIPCCMsg message;
  message.id = id;
  message.destination = kControllerAddress;
  message.source = app_id_;
  return message;
}

// The byte count is passed back, but no caller in the link checks it, so a write on a closed
// socket sends nothing and reports no error.
int64_t IpccLink::SendMsg(const TIPCCMsg& message) { return transport_.Send(EncodeMsg(message)); }

bool IpccLink::SendSelectDevice(int16_t n) {
  const TDeviceRecord* record = device_table_.FindForSelection(n);
  // With no matching device nothing is sent, and the automation object answers at once.
  if (record == nullptr) return false;
  TIPCCMsg message = Outgoing(kSelectDevice);
  message.payload = record->key();
  message.payload.push_back(kSelectTrailer);
  SendMsg(message);
  return true;
}

Status IpccLink::SendDataMessage(int16_t len, std::string_view data) {
  // The sign is checked before the cast, so -1 is refused rather than becoming a huge size.
  if (len < 0 || static_cast<size_t>(len) > kMaxPayload) {
    Status refused = Status::InvalidArgument("length " + std::to_string(len) + " is outside 0 to " +
                                             std::to_string(kMaxPayload));
    LogLine("Data message refused: " + refused.message());
    return refused;
  }
  // Only the first 2 * len characters are decoded; longer text is accepted.
  Result<std::vector<uint8_t>> bytes = HexToBytes(data, static_cast<size_t>(len));
  if (!bytes.ok()) {
    LogLine("Data message refused: " + bytes.status().message());
    return bytes.status();
  }
  TIPCCMsg message = Outgoing(kDataToDevice);
  message.payload = std::move(bytes).value();
  SendMsg(message);
  return Status::Ok();
}

void IpccLink::PopDataMessage(int16_t& len, std::string& data) {
  // The outputs are cleared first, so an empty queue never leaves the caller's old values.
  len = 0;
  data.clear();
  if (queue_.empty()) return;
  const TIPCCMsg& oldest = queue_.front();
  // A payload is at most 5000 bytes, so its length fits in int16_t.
  len = static_cast<int16_t>(oldest.length());
  data = BytesToHex(oldest.payload);
  // Popped only after both outputs are filled, since `oldest` refers to the front element.
  queue_.pop_front();
}

}  // namespace veltrano::feedlink
