#pragma once
// A bounded single-producer single-consumer ring of interleaved float frames. The decoder thread
// pushes, the audio callback pops; the two indices are the only shared state, so neither side ever
// waits on the other.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ravnel {

class SampleRing {
 public:
  SampleRing(std::size_t capacityFrames, int channels)
      : capacity_(capacityFrames), channels_(channels), data_(capacityFrames * channels) {}

  SampleRing(const SampleRing&) = delete;
  SampleRing& operator=(const SampleRing&) = delete;

  std::size_t capacityFrames() const { return capacity_; }
  int channels() const { return channels_; }

  // Frames ever pushed / ever popped or skipped. Monotonic, so they double as positions in the
  // stream of frames that has passed through the ring.
  std::uint64_t writtenFrames() const { return write_.load(std::memory_order_acquire); }
  std::uint64_t readFrames() const { return read_.load(std::memory_order_acquire); }

  // Producer side. Copies up to `frames` frames in; returns how many fitted.
  std::size_t push(const float* samples, std::size_t frames) {
    const std::uint64_t w = write_.load(std::memory_order_relaxed);
    const std::size_t room = capacity_ - static_cast<std::size_t>(w - read_.load(std::memory_order_acquire));
    const std::size_t n = frames < room ? frames : room;
    copyIn(w, samples, n);
    write_.store(w + n, std::memory_order_release);
    return n;
  }

  // Producer side, writing in place: the free slots that follow the written frames without
  // wrapping (`frames` of them at `samples`), then commit() publishes those filled.
  struct Run {
    float* samples;
    std::size_t frames;
  };
  Run writable() {
    const std::uint64_t w = write_.load(std::memory_order_relaxed);
    const std::size_t room = capacity_ - static_cast<std::size_t>(w - read_.load(std::memory_order_acquire));
    const std::size_t start = static_cast<std::size_t>(w % capacity_);
    return Run{&data_[start * channels_], room < capacity_ - start ? room : capacity_ - start};
  }
  void commit(std::size_t frames) {
    write_.store(write_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
  }

  // Consumer side.
  std::size_t pop(float* samples, std::size_t frames) {
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::size_t avail = static_cast<std::size_t>(write_.load(std::memory_order_acquire) - r);
    const std::size_t n = frames < avail ? frames : avail;
    copyOut(r, samples, n);
    read_.store(r + n, std::memory_order_release);
    return n;
  }
  // Drops every frame before `frame`, a writtenFrames() value the producer published as a flush
  // mark: the producer never moves the consumer's index itself.
  void skipTo(std::uint64_t frame) {
    if (read_.load(std::memory_order_relaxed) < frame) read_.store(frame, std::memory_order_release);
  }

 private:
  // Each copy is at most two runs: up to the end of the storage, then from its start.
  void copyIn(std::uint64_t at, const float* src, std::size_t frames) {
    const std::size_t start = static_cast<std::size_t>(at % capacity_);
    const std::size_t first = frames < capacity_ - start ? frames : capacity_ - start;
    std::memcpy(&data_[start * channels_], src, first * channels_ * sizeof(float));
    std::memcpy(data_.data(), src + first * channels_, (frames - first) * channels_ * sizeof(float));
  }
  void copyOut(std::uint64_t at, float* dst, std::size_t frames) const {
    const std::size_t start = static_cast<std::size_t>(at % capacity_);
    const std::size_t first = frames < capacity_ - start ? frames : capacity_ - start;
    std::memcpy(dst, &data_[start * channels_], first * channels_ * sizeof(float));
    std::memcpy(dst + first * channels_, data_.data(), (frames - first) * channels_ * sizeof(float));
  }

  const std::size_t capacity_;
  const int channels_;
  // Frame slots: written only by the producer in [read, read + capacity), read only by the
  // consumer in [read, write); the release/acquire on the indices hands each slot over.
  std::vector<float> data_;
  std::atomic<std::uint64_t> write_{0};  // stored by the producer (decoder thread)
  std::atomic<std::uint64_t> read_{0};   // stored by the consumer (audio callback)
};

}  // namespace ravnel
