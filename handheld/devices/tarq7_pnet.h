// Tarq7PNet: the Bluetooth bridge to the feeding equipment's fieldbus. The
// user-interface thread puts one request at a time (a register read or
// write) and waits for its answer; the link thread frames and sends it,
// receives the answer and hands the result back. The thread also answers the
// one request the device itself sends (register 1). See docs/io_links.md.
//
// Hand-over: the request, its answer and the pending flag sit under one
// lock. An answer is taken only for the request that went out and is still
// waited for, and never more bytes than were asked for; a caller's wait is
// bounded and ends when the link closes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "handheld/devices/io_link.h"
#include "handheld/devices/tarq7_pnet_frame.h"

namespace veltrano::trugo {

class Tarq7PNet final : public IoLink {
 public:
  // A request not answered this long after it was queued has failed. The
  // longest a caller waits, whatever the thread is doing, is the services'
  // io_request_wait_bound_ms.
  static constexpr uint32_t kAnswerWaitMs = 300;
  // The register the device asks for, and the answers it gets.
  static constexpr uint16_t kDeviceRegister = 1;

  explicit Tarq7PNet(ReaderServices services);
  ~Tarq7PNet() override;

  // Each returns 1 when answered, 0 when it failed (no link in state 3 or
  // above, another request outstanding, refused as too long, time-out, bad
  // check byte, link closed). A read stores the answer's data last byte
  // first, so a value sent high byte first lands low byte first; at most
  // destination.size() bytes are stored.
  uint8_t ReadRegister(uint8_t node, uint16_t reg, uint16_t offset, std::span<uint8_t> destination);
  uint8_t WriteRegister(uint8_t node, uint16_t reg, uint16_t offset, std::span<const uint8_t> data);
  uint8_t ReadLocalRegister(uint16_t reg, uint16_t offset, std::span<uint8_t> destination);
  uint8_t WriteLocalRegister(uint16_t reg, uint16_t offset, std::span<const uint8_t> data);

 protected:
  void PollReady() override;
  void OnClosed() override;

 private:
  struct Request {
    std::vector<uint8_t> payload;
    size_t read_count = 0;
    std::vector<uint8_t> answer;
    uint64_t id = 0;
    uint32_t queued_at = 0;
    bool pending = false;
    bool sent = false;
    uint8_t result = 0;
  };

  uint8_t Read(PNetTarget target, uint16_t reg, uint16_t offset, std::span<uint8_t> destination);
  uint8_t Write(PNetTarget target, uint16_t reg, uint16_t offset, std::span<const uint8_t> data);
  // Queues the payload and waits; the answer's data go to `destination`.
  uint8_t Exchange(std::vector<uint8_t> payload, std::span<uint8_t> destination);

  // Thread side.
  void SendQueuedRequest();
  void TimeOutRequest();
  void TakeFrame(const PNetFrame& frame);
  void TakeAnswer(const PNetFrame& frame);
  void AnswerDevice(const PNetFrame& frame);
  // Ends the request that went out with `result`. REQUIRES: request_mutex_ held.
  void Finish(uint8_t result);
  bool SendPayload(std::span<const uint8_t> payload);

  std::mutex request_mutex_;
  std::condition_variable request_cv_;
  Request request_;
  uint64_t next_id_ = 0;
  uint64_t sent_id_ = 0;  // the request that is out (thread side, under the lock)
  PNetReceiver receiver_;
};

}  // namespace veltrano::trugo
