/*
 * Runs a link's steps on one worker thread and feeds that thread messages through a queue guarded
 * by a mutex and a condition variable. Each loop handles the queued messages and takes one poll
 * step. It then sleeps with no limit when the link is closed, or up to rest_ms when the poll did
 * not wait on the port. A Post wakes either sleep.
 */
#include "handheld/devices/link_thread.h"

#include <chrono>
#include <system_error>

namespace veltrano::trugo {

void LinkThread::Start(Steps steps) {
  // Start runs at most once: a thread that is still joinable or already finished blocks a second
  // start.
  if (thread_.joinable() || finished_) return;
  try {
    thread_ = std::thread([this, steps = std::move(steps)] { Run(steps); });
  } catch (const std::system_error&) {
    // No thread: the link never connects.
  }
}

void LinkThread::Run(const Steps& steps) {
  while (!finished_) {
    steps.take_messages();
    // finished_ is checked between the steps so that a stop request set during one step skips the
    // rest of the loop.
    if (finished_) break;
    const bool more = steps.poll();
    if (finished_) break;
    if (!more) {
      Wait(std::nullopt);  // link closed: sleep until asked
    } else if (!steps.poll_waited()) {
      Wait(steps.rest_ms);  // nothing waited on: rest, but wake for a request
    }
  }
}

void LinkThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void LinkThread::Post(uint32_t message) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(message);
  }
  cv_.notify_one();
}

std::optional<uint32_t> LinkThread::Take() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  const uint32_t message = queue_.front();
  queue_.pop_front();
  return message;
}

bool LinkThread::Wait(std::optional<uint32_t> timeout_ms) {
  std::unique_lock lock(mutex_);
  const auto ready = [&] { return !queue_.empty(); };
  if (!timeout_ms) {
    // The predicate covers spurious wake-ups and a message that was posted before the wait began.
    cv_.wait(lock, ready);
    return true;
  }
  return cv_.wait_for(lock, std::chrono::milliseconds(*timeout_ms), ready);
}

}  // namespace veltrano::trugo
