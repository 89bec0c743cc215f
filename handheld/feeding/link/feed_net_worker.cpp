// The worker side of FeedNetLink: RunFeedNetWorker and its steps.
#include <algorithm>

#include "handheld/feeding/link/feed_net_link.h"
#include "platform/base/clock.h"

namespace veltrano::trugo::feednet {

namespace {

uint32_t NowMs() { return static_cast<uint32_t>(CurrentClock().TickMs()); }

size_t SlotOf(uint8_t sequence) { return static_cast<size_t>(sequence - 0x80) & 0x7F; }

}  // namespace

void FeedNetLink::RunFeedNetWorker() {
  std::unique_ptr<DatagramSocket> socket;
  Result<std::unique_ptr<DatagramSocket>> opened = open_socket_();
  if (opened.ok()) {
    socket = std::move(*opened);
  } else {
    Alert("Unable to create IP!", "Error");
  }
  while (!stop_.load(std::memory_order_acquire)) {
    // Read before the flags: a hand-over after this read changes the counter,
    // so the wait below cannot miss it.
    const uint32_t seen = wake_.load(std::memory_order_acquire);
    // A request is sent before it is waited for, so a pass never waits on
    // the slot of a telegram that has not gone out yet. The waiting flag is
    // read first: the requester sets it after the send flag, so a pass that
    // sees it set also sees the send flag of the same request. Read the other
    // way round, a request handed over between the two reads was waited for
    // unsent, given up on its slot's old send time, and the send flag it
    // left set refused the next request.
    const bool waiting = waiting_flag_.load(std::memory_order_acquire) != 0;
    if (send_flag_.load(std::memory_order_acquire) != 0) {
      SendPending(socket.get());
    } else if (waiting) {
      AwaitAnswer(socket.get());
    } else if (!stop_.load(std::memory_order_acquire)) {
      // The next request usually follows at once.
      if (!SpinBriefly(timing_.spin, [&] { return wake_.load(std::memory_order_acquire) != seen; })) {
        wake_.wait(seen, std::memory_order_acquire);
      }
    }
  }
  worker_running_.store(false, std::memory_order_release);
  WakeRequester();
}

void FeedNetLink::SendPending(DatagramSocket* socket) {
  const uint8_t sequence = sequence_.load(std::memory_order_relaxed);
  std::copy(kTelegramPrefix.begin(), kTelegramPrefix.end(), telegram_.begin());
  FeedNetRequestSlot& slot = slots_[SlotOf(sequence)];
  slot.expected_count = expected_count_;
  slot.destination = read_data_.data();
  slot.control_position = control_position_;
  slot.telegram_length = telegram_length_;
  slot.telegram = telegram_;
  slot.send_time = NowMs();
  const std::span<const uint8_t> datagram(slot.telegram.data(), static_cast<size_t>(slot.telegram_length));
  if (socket == nullptr || !socket->SendTo(request_address_, datagram).ok()) Alert("Unable to sendto!", "Error");
  send_flag_.store(0, std::memory_order_release);
}

void FeedNetLink::AwaitAnswer(DatagramSocket* socket) {
  const FeedNetRequestSlot& slot = slots_[SlotOf(sequence_.load(std::memory_order_relaxed))];
  Result<bool> readable =
      socket != nullptr ? socket->WaitReadable(timing_.select_wait) : Result<bool>(Status::Unavailable("no socket"));
  if (readable.ok() && *readable) {
    Result<ReceivedDatagram> got = socket->Receive(answer_);
    if (got.ok() && TakeAnswer(std::span<const uint8_t>(answer_.data(), got->size), got->truncated, got->from)) {
      return;
    }
  } else if (!readable.ok()) {
    // A wait that cannot be made counts as silence, so the time-out below
    // still ends the request.
    std::this_thread::sleep_for(timing_.select_wait);
  }
  // Checked on every pass, so stray or late datagrams cannot hold the request.
  if (NowMs() - slot.send_time > static_cast<uint32_t>(timing_.give_up.count())) EndRequest(false);
}

bool FeedNetLink::TakeAnswer(std::span<const uint8_t> datagram, bool truncated, const sockaddr_in& from) {
  if (from.sin_addr.s_addr != request_address_.sin_addr.s_addr) return false;
  const uint8_t sequence = sequence_.load(std::memory_order_relaxed);
  const std::optional<uint8_t> answered = AnswerSequence(datagram);
  if (!answered || *answered != sequence) return false;
  const FeedNetRequestSlot& slot = slots_[SlotOf(sequence)];
  bool success = true;
  if (slot.expected_count > 0) {
    success = !truncated &&
              CheckReadAnswer(datagram, slot.control_position, slot.expected_count) == ReadAnswerCheck::kAccepted;
    if (success) {
      std::copy(datagram.end() - slot.expected_count, datagram.end(), slot.destination);
    }
  }
  EndRequest(success);
  return true;
}

void FeedNetLink::EndRequest(bool success) {
  success_flag_.store(success ? 1 : 0, std::memory_order_relaxed);
  sequence_.store(NextSequence(sequence_.load(std::memory_order_relaxed)), std::memory_order_release);
  waiting_flag_.store(0, std::memory_order_release);
  WakeRequester();
}

void FeedNetLink::WakeRequester() {
  // Taking the lock orders this wake after a requester's check of the flag,
  // so the wake cannot fall between its check and its sleep.
  { std::lock_guard lock(ended_mutex_); }
  ended_.notify_one();
}

}  // namespace veltrano::trugo::feednet
