// The worker thread of a device link and its message queue: thread messages
// (WM_READER_OPEN and the link's own) posted by any thread and taken by the
// link's thread in order, a bounded or open wait for the next one, and the
// flag that says the thread has ended. IsoReader and the I/O links run on it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace veltrano::trugo {

class LinkThread {
 public:
  LinkThread() = default;
  // REQUIRES: Join() was called (the body may use its owner).
  ~LinkThread() = default;
  LinkThread(const LinkThread&) = delete;
  LinkThread& operator=(const LinkThread&) = delete;

  // What the link's thread does: handle the waiting messages; take one poll
  // step (false: the link is closed, nothing to poll until a message comes);
  // whether that step waited on the port (if not, the thread rests up to
  // rest_ms, waking for a message).
  struct Steps {
    std::function<void()> take_messages;
    std::function<bool()> poll;
    std::function<bool()> poll_waited;
    uint32_t rest_ms = 200;
  };

  // Runs the steps on a new thread, once, until set_finished. When no thread
  // can be made nothing further happens: the link never connects, and
  // nothing else breaks.
  void Start(Steps steps);
  // Waits for the thread to end (the owner asked it to).
  void Join();

  // Safe from any thread.
  void Post(uint32_t message);
  std::optional<uint32_t> Take();
  // Waits until a message is waiting, at most `timeout_ms` when given; true
  // when one is.
  bool Wait(std::optional<uint32_t> timeout_ms);

  bool finished() const { return finished_.load(); }
  void set_finished() { finished_ = true; }

 private:
  void Run(const Steps& steps);

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<uint32_t> queue_;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace veltrano::trugo
