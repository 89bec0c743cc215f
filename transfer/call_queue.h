// Runs the automation calls one after another on one worker thread, so a
// long transfer never blocks the event loop (windows repaint, the abort
// button works, the bus keeps serving) while the process-wide transfer state
// is still touched by one thread only. Answers go back on the main thread.
#pragma once

#include <QVariantList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/automation/automation_server.h"

namespace veltrano::transfer {

class CallQueue {
 public:
  // The work of one call: its out values, or an exception whose message
  // becomes the call's error.
  using Work = std::function<QVariantList()>;

  CallQueue();
  // Drops calls not yet started (their clients get "abandoned") and waits
  // for the running one.
  ~CallQueue();
  CallQueue(const CallQueue&) = delete;
  CallQueue& operator=(const CallQueue&) = delete;

  // Queues `work`; `reply` is answered on the main thread when it is done.
  // `after` (optional) runs on the main thread after the answer was sent.
  void Post(Work work, automation::DelayedReply reply, std::function<void()> after = {});

 private:
  struct Job {
    Work work;
    automation::DelayedReply reply;
    std::function<void()> after;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace veltrano::transfer
