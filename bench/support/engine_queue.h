#pragma once
// The engine's notifications for programs without a window: closures queued from any thread and
// run on the main thread, which sleeps until one arrives.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace ravnel::bench {

class EngineQueue {
 public:
  std::function<void(std::function<void()>)> dispatcher() {
    return [this](std::function<void()> closure) {
      {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(closure));
      }
      wake_.notify_one();
    };
  }

  // Runs queued closures until done() holds; false after `limit`.
  bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(mutex_);
    while (!done()) {
      if (queue_.empty() && !wake_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) return false;
      std::function<void()> closure = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      closure();
      lock.lock();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace ravnel::bench
