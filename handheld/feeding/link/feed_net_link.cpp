/*
 * Carries register reads and writes to the feeding computer's gateway and nodes through the worker
 * thread. Each public request builds a TelegramRequest and goes through Request, which repeats
 * RequestOnce up to a try count. RequestOnce hands the encoded telegram to the worker through
 * shared fields and flags and waits for the worker to end it. It then copies a read's data out of
 * read_data_. Only one request can be under way at a time; one made meanwhile fails at once rather
 * than waiting.
 */
#include "handheld/feeding/link/feed_net_link.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace veltrano::trugo::feednet {

FeedNetLink::FeedNetLink(SocketFactory open_socket, FeedNetAlerts* alerts, FeedNetTiming timing)
    : open_socket_(std::move(open_socket)), alerts_(alerts), timing_(timing) {
  // The address stays all zero until UseNode or LoadNodeSettings sets it.
  gateway_.sin_family = AF_INET;
  gateway_.sin_port = htons(port_);
}

FeedNetLink::~FeedNetLink() { StopFeedNetWorker(); }

void FeedNetLink::StopFeedNetWorker() {
  // stop_ is raised before the wake so the worker sees it on waking. It is lowered only after the
  // join, so a later start runs normally.
  stop_.store(true, std::memory_order_release);
  WakeWorker();
  if (worker_.joinable()) worker_.join();
  worker_running_.store(false, std::memory_order_release);
  stop_.store(false, std::memory_order_release);
}

void FeedNetLink::UseNode(const sockaddr_in& gateway, int16_t node) {
  gateway_ = gateway;
  gateway_.sin_family = AF_INET;
  // Family and port are forced whatever the passed address held, so an address from the registry
  // keeps this link's port.
  gateway_.sin_port = htons(port_);
  node_ = node;
}

bool FeedNetLink::LoadNodeSettings(const registry::Registry& registry, std::string_view kind_name) {
  FeedNodeSettings settings;
  // Prefilled with the current node, so the node stays as it was unless the read puts another one
  // there.
  settings.FeedNodeNumber = node_;
  const bool usable = ReadFeedNodeSettings(registry, kind_name, settings);
  UseNode(settings.FeedNodeAddress, settings.FeedNodeNumber);
  return usable;
}

uint8_t FeedNetLink::gateway_octet() const { return static_cast<uint8_t>(ntohl(gateway_.sin_addr.s_addr) & 0xFF); }

bool FeedNetLink::StartFeedNetWorker() {
  // A second start while a worker runs does nothing and reports success.
  if (worker_running()) return true;
  // Marked running before the thread exists, so a request made right after
  // the start waits for the worker instead of failing.
  worker_running_.store(true, std::memory_order_release);
  try {
    worker_ = std::thread([this] { RunFeedNetWorker(); });
  } catch (const std::system_error&) {
    worker_running_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void FeedNetLink::Alert(std::string_view text, std::string_view caption) {
  if (alerts_ != nullptr) {
    alerts_->ShowAlert(text, caption);
  } else {
    // Uses %.*s with explicit lengths because string_view text need not end in a null byte.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
  }
}

void FeedNetLink::WakeWorker() {
  // The counter change lets a worker waiting on the old value return, even if the notify comes
  // before it sleeps.
  wake_.fetch_add(1, std::memory_order_release);
  wake_.notify_one();
}

Status FeedNetLink::Request(const TelegramRequest& request, int tries, std::span<uint8_t> destination) {
  if (!worker_running()) return Status::Unavailable("the feeding-network worker is not running");
  Status last;
  for (int attempt = 0; attempt < tries; ++attempt) {
    last = RequestOnce(request, destination);
    if (last.ok()) return last;
    // Only an unanswered or refused answer is worth another try.
    if (last.kind() != StatusKind::kTimedOut && last.kind() != StatusKind::kProtocolError) break;
  }
  return last;
}

Status FeedNetLink::RequestOnce(TelegramRequest request, std::span<uint8_t> destination) {
  // A set flag means the worker has not yet ended the last request, for example one the requester
  // gave up on at its bound.
  if (send_flag_.load(std::memory_order_acquire) != 0 || waiting_flag_.load(std::memory_order_acquire) != 0) {
    return Status::Unavailable("an earlier feeding-network request is still under way");
  }
  // The current sequence number and the gateway's last octet are stamped here, replacing whatever
  // the caller put in the request.
  request.sequence = sequence_.load(std::memory_order_acquire);
  request.gateway_octet = gateway_octet();
  Result<Telegram> built = EncodeTelegram(request);
  if (!built.ok()) return built.status();

  const bool read = request.control == kControlRead;
  // The answer (count byte, then the data) must fit the answer buffer.
  if (read && static_cast<size_t>(built->control_position) + kAnswerCountDistance + 1 + request.data[0] >
                  kAnswerCapacity) {
    return Status::InvalidArgument("a register read of " + std::to_string(request.data[0]) +
                                   " bytes does not fit one answer");
  }
  // All of these fields are written before the release stores of the flags, so the worker sees
  // them once it sees the send flag.
  std::copy(built->bytes.begin(), built->bytes.end(), telegram_.begin());
  telegram_length_ = built->length;
  control_position_ = built->control_position;
  // A write expects no data back.
  expected_count_ = read ? static_cast<int16_t>(request.data[0]) : 0;
  request_address_ = gateway_;
  send_flag_.store(1, std::memory_order_release);
  waiting_flag_.store(1, std::memory_order_release);
  WakeWorker();

  const auto bound = std::chrono::steady_clock::now() + timing_.requester_bound;
  // Looks briefly before sleeping, since an answer on the local network often arrives within the
  // spin.
  SpinBriefly(timing_.spin, [this] { return waiting_flag_.load(std::memory_order_acquire) == 0; });
  {
    std::unique_lock lock(ended_mutex_);
    // Also wakes when the worker stops, so the requester is not left waiting until the bound.
    const bool ended = ended_.wait_until(lock, bound, [this] {
      return waiting_flag_.load(std::memory_order_acquire) == 0 || !worker_running();
    });
    if (waiting_flag_.load(std::memory_order_acquire) != 0) {
      if (!worker_running()) return Status::Unavailable("the feeding-network worker has stopped");
      if (!ended) return Status::TimedOut("the feeding-network worker did not end the request");
    }
  }
  // The worker's outcome, already published by the time the waiting flag was cleared.
  if (success_flag_.load(std::memory_order_acquire) == 0) {
    return Status::TimedOut("no usable answer from the feeding computer");
  }
  // Copies expected_count_ bytes; the read routines already checked that the destination holds at
  // least that many.
  if (read) std::copy_n(read_data_.begin(), expected_count_, destination.begin());
  return Status::Ok();
}

Status FeedNetLink::ReadGatewayRegister(uint16_t reg, uint16_t offset, uint8_t count, std::span<uint8_t> destination) {
  // A count of 0 or a destination that is too small is refused before anything is sent.
  if (count == 0 || destination.size() < count) {
    return Status::InvalidArgument("a register read needs a count of 1 or more and room for it");
  }
  const uint8_t count_byte[1] = {count};
  TelegramRequest r{TelegramTarget::Gateway(), 0, 0, kControlRead, reg, offset, count_byte, std::nullopt};
  // Reads get kReadTries (5) tries; every write form below gets one.
  return Request(r, kReadTries, destination);
}

Status FeedNetLink::WriteGatewayRegister(uint16_t reg, uint16_t offset, std::span<const uint8_t> source) {
  TelegramRequest r{TelegramTarget::Gateway(), 0, 0, kControlWrite, reg, offset, source, std::nullopt};
  return Request(r, 1, {});
}

Status FeedNetLink::ReadNodeRegister(uint8_t node, uint16_t reg, uint16_t offset, uint8_t count,
                                     std::span<uint8_t> destination) {
  if (node == gateway_octet()) return ReadGatewayRegister(reg, offset, count, destination);
  if (count == 0 || destination.size() < count) {
    return Status::InvalidArgument("a register read needs a count of 1 or more and room for it");
  }
  const uint8_t count_byte[1] = {count};
  TelegramRequest r{TelegramTarget::Node(node), 0, 0, kControlRead, reg, offset, count_byte, std::nullopt};
  return Request(r, kReadTries, destination);
}

Status FeedNetLink::WriteNodeRegister(uint8_t node, uint16_t reg, uint16_t offset, std::span<const uint8_t> source) {
  if (node == gateway_octet()) return WriteGatewayRegister(reg, offset, source);
  TelegramRequest r{TelegramTarget::Node(node), 0, 0, kControlWrite, reg, offset, source, std::nullopt};
  return Request(r, 1, {});
}

Status FeedNetLink::SetNodeRegisterBits(uint8_t node, uint16_t reg, uint16_t offset, std::span<const uint8_t> mask) {
  // No gateway routing here: the telegram always targets the node, even when node equals the
  // gateway octet.
  TelegramRequest r{TelegramTarget::Node(node), 0, 0, kControlOr, reg, offset, mask, std::nullopt};
  return Request(r, 1, {});
}

Status FeedNetLink::ClearNodeRegisterBits(uint8_t node, uint16_t reg, uint16_t offset, std::span<const uint8_t> mask) {
  TelegramRequest r{TelegramTarget::Node(node), 0, 0, kControlAnd, reg, offset, mask, std::nullopt};
  return Request(r, 1, {});
}

Status FeedNetLink::WriteNodeRegisterBlock(uint8_t node, uint16_t reg, uint16_t offset,
                                           std::span<const uint8_t> source) {
  // Keeps every part's offset within 16 bits; 100 bytes at 0xFFC0 would pass 0x10000 and are
  // refused.
  if (source.size() > 0x7FFF || offset + source.size() > 0x10000) {
    return Status::InvalidArgument("a register block must fit in the register's 16-bit offsets");
  }
  int left = static_cast<int>(source.size());
  int at = offset;
  size_t position = 0;
  bool first = true;
  while (left > 0) {
    const int part = std::min(kBlockPartSize, left);
    // With kBlockPartSize 54 and 120 bytes, the parts are first 54 at the offset, middle 54 at
    // offset + 54 and last 12 at offset + 108. A block of 54 bytes or fewer goes as a single last
    // part.
    const uint8_t marker = left <= kBlockPartSize ? kBlockLastPart : first ? kBlockFirstPart : kBlockMiddlePart;
    TelegramRequest r{TelegramTarget::Node(node),
                      0,
                      0,
                      kControlBlockWrite,
                      reg,
                      static_cast<uint16_t>(at),
                      source.subspan(position, static_cast<size_t>(part)),
                      marker};
    if (Status s = Request(r, 1, {}); !s.ok()) {
      // The box shows the failed part's offset and the bytes still left.
      Alert(std::to_string(at) + ", " + std::to_string(left), "Fejl");
      return s;
    }
    first = false;
    at += kBlockPartSize;
    // left can drop below zero after the last, shorter part, which ends the loop.
    left -= kBlockPartSize;
    position += kBlockPartSize;
  }
  return Status::Ok();
}

FeedNetLink& ProcessFeedNetLink() {
  // Built on first call, with thread-safe initialisation, and destroyed at exit, where its
  // destructor stops the worker.
  static FeedNetLink link;
  return link;
}

}  // namespace veltrano::trugo::feednet
