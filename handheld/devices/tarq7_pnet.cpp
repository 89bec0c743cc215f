/*
 * UI-thread callers build a fieldbus request payload and pass it to Exchange, which stores it in
 * request_ under request_mutex_, wakes the link thread and waits on request_cv_ for a bounded
 * time. On the link thread PollReady sends the queued request, feeds received bytes to the
 * PNetReceiver and routes each complete frame. An answer goes to TakeAnswer, which copies read
 * data back and calls Finish. The device's own register-1 request goes to AnswerDevice, which
 * replies to it. Request ids tie an answer to the request that went out, so an answer arriving
 * after its caller gave up is dropped.
 */
#include "handheld/devices/tarq7_pnet.h"

#include <algorithm>
#include <chrono>

namespace veltrano::trugo {

namespace {

// The device's register 1 by offset: its identification, then two limits.
std::vector<uint8_t> DeviceRegisterValue(uint16_t offset) {
  // AnswerDevice passes only offsets 0 to 2, so offsets 1 and 2 both get the second value.
  if (offset == 0) return {0x0F, 0x82};
  return {0x00, 0x64};
}

}  // namespace

Tarq7PNet::Tarq7PNet(ReaderServices services) : IoLink(std::move(services), "Tarq7Pnet", "Tarq7Pnet") {}

Tarq7PNet::~Tarq7PNet() { EndThread(); }

// --- Caller side ---

uint8_t Tarq7PNet::ReadRegister(uint8_t node, uint16_t reg, uint16_t offset, std::span<uint8_t> destination) {
  return Read(PNetTarget{false, node}, reg, offset, destination);
}

uint8_t Tarq7PNet::WriteRegister(uint8_t node, uint16_t reg, uint16_t offset, std::span<const uint8_t> data) {
  return Write(PNetTarget{false, node}, reg, offset, data);
}

uint8_t Tarq7PNet::ReadLocalRegister(uint16_t reg, uint16_t offset, std::span<uint8_t> destination) {
  return Read(PNetTarget{true, 0}, reg, offset, destination);
}

uint8_t Tarq7PNet::WriteLocalRegister(uint16_t reg, uint16_t offset, std::span<const uint8_t> data) {
  return Write(PNetTarget{true, 0}, reg, offset, data);
}

uint8_t Tarq7PNet::Read(PNetTarget target, uint16_t reg, uint16_t offset, std::span<uint8_t> destination) {
  // The read request carries the count in one byte, so an empty destination or one above 255 bytes
  // fails before anything is queued.
  if (destination.empty() || destination.size() > 0xFF) return 0;
  return Exchange(BuildPNetReadRequest(target, reg, offset, static_cast<uint8_t>(destination.size())), destination);
}

uint8_t Tarq7PNet::Write(PNetTarget target, uint16_t reg, uint16_t offset, std::span<const uint8_t> data) {
  std::optional<std::vector<uint8_t>> payload = BuildPNetWriteRequest(target, reg, offset, data);
  if (!payload) return 0;
  // A write passes an empty destination, so read_count is 0 and nothing is copied back.
  return Exchange(std::move(*payload), {});
}

uint8_t Tarq7PNet::Exchange(std::vector<uint8_t> payload, std::span<uint8_t> destination) {
  std::unique_lock lock(request_mutex_);
  // One request at a time: a second caller gets 0 at once while another request is pending.
  if (state() < kIoLinkReady || request_.pending) return 0;
  // Resetting clears the answer, the sent flag and the result left by the previous request.
  request_ = Request{};
  request_.payload = std::move(payload);
  request_.read_count = destination.size();
  // Ids only grow, so the thread can tell an abandoned request from its successor.
  request_.id = ++next_id_;
  request_.queued_at = Now();
  request_.pending = true;
  // The lock is released before Wake so that the thread can take it in SendQueuedRequest.
  lock.unlock();
  Wake();
  lock.lock();
  // The wait also ends when the link drops below ready; OnClosed notifies so that the waiting
  // caller checks this again.
  request_cv_.wait_for(lock, std::chrono::milliseconds(services().io_request_wait_bound_ms),
                       [&] { return !request_.pending || state() < kIoLinkReady; });
  if (request_.pending) {
    // Link closed or no end in time: given up; a late answer finds nothing.
    request_.pending = false;
    return 0;
  }
  // TakeAnswer stores at most read_count bytes, so the copy fits the destination; after a write
  // the answer is empty.
  std::copy(request_.answer.begin(), request_.answer.end(), destination.begin());
  return request_.result;
}

// --- Thread side ---

void Tarq7PNet::OnClosed() {
  // A partial frame from before the close is not carried into the next connection.
  receiver_.Reset();
  std::lock_guard lock(request_mutex_);
  request_cv_.notify_all();
}

void Tarq7PNet::Finish(uint8_t result) {
  request_.result = result;
  request_.pending = false;
  // Returning to ready lets the next queued request go out.
  SetState(kIoLinkReady);
  request_cv_.notify_all();
}

bool Tarq7PNet::SendPayload(std::span<const uint8_t> payload) {
  const std::vector<uint8_t> frame = EncodePNetFrame(payload);
  // CR LF follows the frame as a separate write; a failure of either write fails the send.
  return WriteBytes(frame) && WriteBytes(kPNetFrameEnd);
}

void Tarq7PNet::SendQueuedRequest() {
  std::vector<uint8_t> payload;
  {
    std::lock_guard lock(request_mutex_);
    // The caller gave the request up: nothing is awaited any more.
    if (state() == kIoLinkRequestSent && !(request_.pending && request_.id == sent_id_)) SetState(kIoLinkReady);
    if (state() != kIoLinkReady || !request_.pending || request_.sent) return;
    // The sent flag keeps a request from going out twice.
    request_.sent = true;
    sent_id_ = request_.id;
    // The payload is copied so that the write happens outside the lock.
    payload = request_.payload;
  }
  // Nothing that arrived before the request can be its answer.
  DiscardInput();
  receiver_.Reset();
  // The state moves to RequestSent before the write, so TakeAnswer accepts an answer however soon
  // it comes.
  SetState(kIoLinkRequestSent);
  if (!SendPayload(payload)) {
    std::lock_guard lock(request_mutex_);
    // A failed write ends the request with 0 at once instead of leaving it to the time-out, but
    // only if it is still the same request.
    if (request_.pending && request_.id == sent_id_) Finish(0);
  }
}

void Tarq7PNet::TimeOutRequest() {
  std::lock_guard lock(request_mutex_);
  if (state() != kIoLinkRequestSent) return;
  // Time counts from queueing, not from sending. Example: queued at 1000, a check at 1300 still
  // waits and one at 1301 fails.
  if (Now() - request_.queued_at <= kAnswerWaitMs) return;
  if (request_.pending && request_.id == sent_id_) {
    Finish(0);
  } else {
    // The request that went out was abandoned: the link is only freed.
    SetState(kIoLinkReady);
  }
}

void Tarq7PNet::PollReady() {
  SendQueuedRequest();
  if (state() < kIoLinkReady) return;
  const std::optional<uint8_t> byte = ReadByte();
  if (!byte) {
    // An empty read abandons a frame stuck after an escape byte.
    receiver_.NoByte();
    TimeOutRequest();
    return;
  }
  if (std::optional<PNetFrame> frame = receiver_.Push(*byte)) TakeFrame(*frame);
}

void Tarq7PNet::TakeFrame(const PNetFrame& frame) {
  // Answers are taken even with a bad check byte, which fails the request; requests from the
  // device are answered only when their check byte is good.
  if (frame.mark() == pnet::kAnswerMark) {
    TakeAnswer(frame);
  } else if (frame.mark() == pnet::kRequestMark && frame.check_ok) {
    AnswerDevice(frame);
  }
}

void Tarq7PNet::TakeAnswer(const PNetFrame& frame) {
  std::lock_guard lock(request_mutex_);
  // Only the request that went out and is still waited for takes an answer.
  if (state() != kIoLinkRequestSent || !request_.pending || request_.id != sent_id_) return;
  if (!frame.check_ok) {
    Finish(0);
    return;
  }
  // Only a read answer carries data; a write answer just ends with 1.
  if ((frame.control() & 0x0F) == pnet::kControlRead) {
    const std::span<const uint8_t> data = frame.after_info();
    const size_t n = std::min(data.size(), request_.read_count);
    // The data are reversed and capped at read_count. Example: data 0x12 0x34 with read_count 2
    // store 0x34 0x12.
    request_.answer.assign(data.rbegin(), data.rbegin() + static_cast<std::ptrdiff_t>(n));
  }
  Finish(1);
}

void Tarq7PNet::AnswerDevice(const PNetFrame& frame) {
  const std::optional<uint16_t> reg = frame.reg();
  const uint16_t offset = frame.offset();
  // Bytes 5 and 6 are copied into the reply, hence the minimum of 7 bytes.
  if (reg != kDeviceRegister || offset > 2 || frame.bytes.size() < 7) return;
  // Built apart from the request: a request of our own may be waiting.
  std::vector<uint8_t> answer = {0x02,
                                 0x02,
                                 0x04,
                                 static_cast<uint8_t>(frame.bytes[5] & 0x7F),
                                 static_cast<uint8_t>(frame.bytes[6] & 0x7F),
                                 0x81,
                                 0xF0,
                                 0x82,
                                 0x02};
  const std::vector<uint8_t> value = DeviceRegisterValue(offset);
  answer.insert(answer.end(), value.begin(), value.end());
  // The reply bypasses request_ and the link state, so a request of our own stays untouched.
  SendPayload(answer);
}

}  // namespace veltrano::trugo
