#pragma once
// Helpers for the engine tests: a stand-in for the window's event queue, condition waits with
// generous limits, and what a listener heard (from the fake output, or read back from the file
// SDL's disk driver wrote).
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ravnel::testing {

// Closures posted from any thread, run on the test's thread by pump(), like the window's queue.
class WindowQueue {
 public:
  std::function<void(std::function<void()>)> dispatcher() {
    return [this](std::function<void()> closure) {
      {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(closure));
      }
      posted_.notify_all();
    };
  }
  void pump() {
    for (;;) {
      std::vector<std::function<void()>> batch;
      {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
      }
      if (batch.empty()) return;
      for (auto& closure : batch) closure();
    }
  }
  // Pumps until `done` holds; false after `limit` (far beyond what a slow machine needs). Between
  // looks it waits for the next post, or a millisecond for what no post announces.
  bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      waitForPost(std::chrono::milliseconds(1));
    }
  }
  // Returns once something is posted (at once if something waits), or after `limit`.
  void waitForPost(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    posted_.wait_for(lock, limit, [&] { return !queue_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<std::function<void()>> queue_;
};

// What was heard, the left channel at the rate the engine asked for: the fake output's frames, or
// the disk driver's file of 32-bit float stereo frames.
struct Sound {
  static constexpr int kRate = 44100;
  static constexpr float kSilence = 1e-4f;

  std::vector<float> left;

  static Sound fromDisk(const std::filesystem::path& path) {
    Sound out;
    std::ifstream in(path, std::ios::binary);
    float frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) out.left.push_back(frame[0]);
    return out;
  }

  bool audible(std::size_t i) const { return std::fabs(left[i]) > kSilence; }

  std::size_t audibleFrames() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < left.size(); ++i) n += audible(i);
    return n;
  }

  // Stretches of sound separated by at least `gap` silent frames, as [begin, end) frame ranges.
  std::vector<std::pair<std::size_t, std::size_t>> sounds(std::size_t gap = kRate / 20) const {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t silent = gap;
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (!audible(i)) {
        ++silent;
        continue;
      }
      if (silent >= gap || runs.empty()) runs.push_back({i, i + 1});
      runs.back().second = i + 1;
      silent = 0;
    }
    return runs;
  }

  // The longest run of silent frames inside [begin, end).
  std::size_t longestSilence(std::size_t begin, std::size_t end) const {
    std::size_t longest = 0, run = 0;
    for (std::size_t i = begin; i < end; ++i) {
      run = audible(i) ? 0 : run + 1;
      longest = std::max(longest, run);
    }
    return longest;
  }

  // Frequency of a tone over [begin, end) from its zero crossings.
  double frequency(std::size_t begin, std::size_t end) const {
    std::size_t crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) crossings += (left[i - 1] < 0.0f) != (left[i] < 0.0f);
    return crossings / 2.0 / (static_cast<double>(end - begin) / kRate);
  }

  float peak() const {
    float p = 0.0f;
    for (float x : left) p = std::max(p, std::fabs(x));
    return p;
  }
};

inline std::uintmax_t fileSize(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

}  // namespace ravnel::testing
