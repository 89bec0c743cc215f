// The link to the feeding computer's network controller: the link's address
// (AppID), the device table, the queue of received data messages, the
// handling of each received message and the three operations the automation
// object calls. Socket-free: the form feeds it the socket's events and bytes,
// and it sends through a LinkTransport, so tests drive it without a network.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "feedlink/device_table.h"
#include "feedlink/ipcc_msg.h"
#include "feedlink/message_assembler.h"
#include "platform/base/status.h"

namespace veltrano::feedlink {

// Where the link's messages go (the client socket).
class LinkTransport {
 public:
  virtual ~LinkTransport() = default;
  // Sends the bytes in one write; the number of bytes taken, 0 when not
  // connected.
  virtual int64_t Send(const std::vector<uint8_t>& bytes) = 0;
};

struct LinkHooks {
  std::function<void(const std::string&)> log_line;   // one line, 8-bit (ANSI) text
  std::function<void(uint8_t)> address_assigned;       // message 3
  std::function<void()> close_requested;               // message 9
};

class IpccLink {
 public:
  // REQUIRES: `transport` outlives the link.
  IpccLink(LinkTransport& transport, LinkHooks hooks);
  IpccLink(const IpccLink&) = delete;
  IpccLink& operator=(const IpccLink&) = delete;

  // Socket events.
  void OnConnecting();
  void OnConnected();
  void OnDisconnected();
  void OnError(int code);
  // Bytes as the socket delivered them; every whole message is dispatched in order.
  void OnData(const uint8_t* data, size_t size);

  void DispatchMsg(const TIPCCMsg& message);
  // Header and payload in one write; the bytes sent (0 when not connected).
  int64_t SendMsg(const TIPCCMsg& message);

  // Sends message 21 for the device numbered n, else the first device of
  // type 560. True when a message was built and sent, so the caller pauses
  // (kSelectPauseMs); false when no device matched.
  bool SendSelectDevice(int16_t n);
  // Sends `len` bytes given as hexadecimal text (message 315). A len outside
  // 0..5000, a text shorter than 2 * len or a pair that is not hexadecimal
  // is refused with a log line and nothing is sent.
  Status SendDataMessage(int16_t len, std::string_view data);
  // The oldest queued data message as length and upper-case hexadecimal
  // text; 0 and "" when the queue is empty.
  void PopDataMessage(int16_t& len, std::string& data);

  uint8_t AppID() const { return app_id_; }
  const TDeviceTable& device_table() const { return device_table_; }
  size_t queued() const { return queue_.size(); }

 private:
  void LogLine(const std::string& text);
  TIPCCMsg Outgoing(uint16_t id) const;

  LinkTransport& transport_;
  LinkHooks hooks_;
  uint8_t app_id_ = 0;
  TDeviceTable device_table_;
  std::deque<TIPCCMsg> queue_;
  MessageAssembler assembler_;
};

// The pause after a device selection was sent, in milliseconds.
inline constexpr int kSelectPauseMs = 1500;

}  // namespace veltrano::feedlink
