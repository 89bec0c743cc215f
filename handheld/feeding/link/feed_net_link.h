// The feeding-network link: the request routines the screens call on the
// user-interface thread, and the worker thread that sends one telegram at a
// time to the gateway and collects its answer.
//
// Hand-over between the two threads goes through three byte flags (send,
// waiting, success) with release/acquire ordering and no lock: the requester
// writes the telegram and its bookkeeping, sets the send flag and then the
// waiting flag, and sleeps until the worker has cleared the waiting flag;
// the worker writes the outcome and the data first, clears the waiting flag
// last and then wakes the requester (a condition variable, so the answer is
// taken as soon as it is there instead of at the next poll; both sides look
// again briefly before they sleep). An idle worker sleeps until a request is handed
// over (a wake counter it waits on), so it costs no processor time between
// requests.
#pragma once

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>

#include "handheld/datastore/link_settings.h"
#include "handheld/feeding/link/datagram_socket.h"
#include "handheld/feeding/link/feed_net_telegram.h"
#include "platform/base/status.h"
#include "platform/registry/registry.h"

namespace veltrano::trugo::feednet {

// Message boxes of the link ("Unable to sendto!" and kin). The worker calls it
// on its own thread, so an implementation that shows a window must hand the
// message over to the user-interface thread and must not block.
class FeedNetAlerts {
 public:
  virtual ~FeedNetAlerts() = default;
  virtual void ShowAlert(std::string_view text, std::string_view caption) = 0;
};

// The worker's record of a sent request, one per sequence number (slot index
// = sequence number - 0x80).
struct FeedNetRequestSlot {
  uint32_t send_time = 0;  // tick count in milliseconds
  int16_t expected_count = 0;
  uint8_t* destination = nullptr;
  int16_t control_position = 0;
  int16_t telegram_length = 0;
  std::array<uint8_t, kTelegramCapacity> telegram{};
};

struct FeedNetTiming {
  std::chrono::milliseconds select_wait{100};  // one wait for an answer
  // How long either side looks again (yielding) before it goes to sleep:
  // an answer on the local network comes back within this, and a sleep and
  // wake would cost more than the round trip itself.
  std::chrono::microseconds spin{200};
  std::chrono::milliseconds give_up{250};      // a request without an answer after this is given up
  // The requester's own bound: the worker ends every request long before it.
  std::chrono::milliseconds requester_bound{5000};
};

inline constexpr int kReadTries = 5;

using SocketFactory = std::function<Result<std::unique_ptr<DatagramSocket>>()>;

class FeedNetLink {
 public:
  // `alerts` may be null (the texts then go to standard error); it must
  // outlive the link.
  explicit FeedNetLink(SocketFactory open_socket = OpenUdpSocket, FeedNetAlerts* alerts = nullptr,
                       FeedNetTiming timing = {});
  // Stops the worker (it ends within one answer wait) and joins it.
  ~FeedNetLink();
  FeedNetLink(const FeedNetLink&) = delete;
  FeedNetLink& operator=(const FeedNetLink&) = delete;

  // --- Settings (user-interface thread, while no request is under way) ---
  // The gateway's UDP port: 34378 unless a test or a setting chose another.
  void set_port(uint16_t port) { port_ = port; }
  uint16_t port() const { return port_; }
  // Takes the gateway address (with this link's port) and the node number.
  void UseNode(const sockaddr_in& gateway, int16_t node);
  // Reads a barn kind's gateway and node from the registry. The address is
  // taken in any case (0.0.0.0 when missing); the node only when the
  // settings are usable, which is what the result tells.
  bool LoadNodeSettings(const registry::Registry& registry, std::string_view kind_name);
  const sockaddr_in& gateway() const { return gateway_; }
  int16_t node() const { return node_; }
  // The requester's own bound on a request (only the requester reads it).
  void set_requester_bound(std::chrono::milliseconds bound) { timing_.requester_bound = bound; }
  uint8_t gateway_octet() const;

  // --- Worker --------------------------------------------------------------
  // Where the worker's message boxes go (null: standard error).
  // REQUIRES: no worker runs; `alerts` outlives the worker.
  void set_alerts(FeedNetAlerts* alerts) { alerts_ = alerts; }
  // Starts RunFeedNetWorker on a thread of its own; only the first call
  // starts it. False when the thread cannot be created.
  bool StartFeedNetWorker();
  // Ends the worker (within one answer wait) and joins it; a later
  // StartFeedNetWorker starts a new one. Requests fail while none runs.
  void StopFeedNetWorker();
  bool worker_running() const { return worker_running_.load(std::memory_order_acquire); }
  uint8_t sequence_number() const { return sequence_.load(std::memory_order_acquire); }

  // --- Requests (user-interface thread; each returns when it has ended) ---
  // Reads `count` bytes (tried up to 5 times) into destination[0..count).
  Status ReadGatewayRegister(uint16_t reg, uint16_t offset, uint8_t count, std::span<uint8_t> destination);
  Status WriteGatewayRegister(uint16_t reg, uint16_t offset, std::span<const uint8_t> source);
  // These two go to the gateway's own registers when `node` is the last
  // octet of the gateway's address.
  Status ReadNodeRegister(uint8_t node, uint16_t reg, uint16_t offset, uint8_t count, std::span<uint8_t> destination);
  Status WriteNodeRegister(uint8_t node, uint16_t reg, uint16_t offset, std::span<const uint8_t> source);
  // OR / AND the mask into the register (the node form always). To clear one
  // bit, pass a mask with all other bits set.
  Status SetNodeRegisterBits(uint8_t node, uint16_t reg, uint16_t offset, std::span<const uint8_t> mask);
  Status ClearNodeRegisterBits(uint8_t node, uint16_t reg, uint16_t offset, std::span<const uint8_t> mask);
  // Writes `source` in parts of at most 54 bytes, the offset moving on by 54
  // a part; the first failed part ends the block with the "%d, %d" box
  // (caption "Fejl").
  Status WriteNodeRegisterBlock(uint8_t node, uint16_t reg, uint16_t offset, std::span<const uint8_t> source);

 private:
  Status Request(const TelegramRequest& request, int tries, std::span<uint8_t> destination);
  Status RequestOnce(TelegramRequest request, std::span<uint8_t> destination);
  void Alert(std::string_view text, std::string_view caption);
  void WakeWorker();

  // Worker side.
  void RunFeedNetWorker();
  void SendPending(DatagramSocket* socket);
  void AwaitAnswer(DatagramSocket* socket);
  bool TakeAnswer(std::span<const uint8_t> datagram, bool truncated, const sockaddr_in& from);
  void EndRequest(bool success);
  // Wakes a requester waiting for the waiting flag to clear.
  void WakeRequester();

  SocketFactory open_socket_;
  FeedNetAlerts* alerts_;
  FeedNetTiming timing_;
  uint16_t port_ = kGatewayPort;
  sockaddr_in gateway_{};
  int16_t node_ = 0;

  // The request under way, written by the requester before it sets the send
  // flag.
  std::array<uint8_t, kTelegramCapacity> telegram_{};
  int16_t telegram_length_ = 0;
  int16_t control_position_ = 0;
  int16_t expected_count_ = 0;
  sockaddr_in request_address_{};
  // A read's data land here (never in a caller's buffer, which may be gone
  // by the time a worker that was held up gets to write).
  std::array<uint8_t, kAnswerCapacity> read_data_{};

  std::atomic<uint8_t> send_flag_{0};
  std::atomic<uint8_t> waiting_flag_{0};
  std::atomic<uint8_t> success_flag_{0};
  std::atomic<uint8_t> sequence_{kFirstSequence};

  // Worker-owned.
  std::array<FeedNetRequestSlot, 128> slots_{};
  std::array<uint8_t, kAnswerCapacity> answer_{};

  // Raised (and notified) whenever the worker has something to look at.
  std::atomic<uint32_t> wake_{0};
  // The requester sleeps on this until the worker has ended its request;
  // the flags above still carry the hand-over.
  std::mutex ended_mutex_;
  std::condition_variable ended_;
  std::atomic<bool> worker_running_{false};
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

// Looks at `ready` again and again, yielding in between, for at most
// `limit`; true as soon as it holds.
template <typename Ready>
bool SpinBriefly(std::chrono::microseconds limit, Ready ready) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::yield();
  }
  return true;
}

// The program's one link, made at first use.
FeedNetLink& ProcessFeedNetLink();

}  // namespace veltrano::trugo::feednet
