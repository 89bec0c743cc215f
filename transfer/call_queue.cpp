/*
 * Jobs go into a mutex-guarded deque, and a single worker thread runs them in arrival order with
 * the work done outside the lock. Each answer and the optional after callback are queued to the
 * application object's thread.
 */
#include "transfer/call_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>

namespace veltrano::transfer {

// worker_ is the last member declared, so the mutex, condition variable, deque and flag it uses
// are constructed before the thread starts Run.
CallQueue::CallQueue() : worker_([this] { Run(); }) {}

CallQueue::~CallQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void CallQueue::Post(Work work, automation::DelayedReply reply, std::function<void()> after) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(work), std::move(reply), std::move(after)});
  }
  wake_.notify_one();
}

void CallQueue::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping is checked before the queue, so no further job starts once the destructor has set
      // the flag, even if jobs remain.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    QVariantList values;
    QString failure;
    bool failed = false;
    try {
      values = job.work();
    } catch (const std::exception& error) {
      failed = true;
      failure = QString::fromUtf8(error.what());
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [reply = job.reply, after = job.after, values, failure, failed] {
          if (failed) {
            reply.Fail(failure);
          } else {
            reply.Reply(values);
          }
          if (after) after();
        },
        Qt::QueuedConnection);
  }
}

}  // namespace veltrano::transfer
