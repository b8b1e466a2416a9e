#pragma once
// What a sound server's sink played, recorded from its monitor on a libpulse stream of our own,
// with the time each frame was played by the clock of nowSeconds(): the monitor's frames come
// ahead of or behind the sink's playing by the latency the server reports (a null sink renders
// ahead), and that latency, signed, is taken off.
#include <pulse/pulseaudio.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "support/timing.h"

namespace ravnel::bench {

class MonitorRecorder {
 public:
  static constexpr int kRate = 44100;
  static constexpr float kSilence = 1e-4f;

  // `fragmentSeconds`: how much the server gathers before it hands the recording over. A short
  // one keeps the sink's own latency short too; a long one lets it render as far ahead as the
  // streams it plays ask for.
  explicit MonitorRecorder(const std::string& device, double fragmentSeconds = 0.005)
      : fragmentBytes_(static_cast<std::uint32_t>(fragmentSeconds * kRate) * 8) {
    loop_ = pa_threaded_mainloop_new();
    pa_threaded_mainloop_start(loop_);
    pa_threaded_mainloop_lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "bench monitor");
    pa_context_set_state_callback(context_, &onContext, this);
    pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    device_ = device;
    pa_threaded_mainloop_unlock(loop_);
  }
  ~MonitorRecorder() {
    pa_threaded_mainloop_lock(loop_);
    if (stream_) {
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }

  // Frames recorded so far.
  std::size_t frames() const {
    std::lock_guard lock(mutex_);
    return left_.size();
  }
  std::vector<float> left() const {
    std::lock_guard lock(mutex_);
    return left_;
  }
  // When frame `i` was played: the median over every fragment of where its frames fell.
  double timeOf(std::size_t i) const {
    std::lock_guard lock(mutex_);
    return median(offsets_) + static_cast<double>(i) / kRate;
  }
  // The first frame at or after `from` (a time) that is audible, or npos.
  std::size_t firstSoundAfter(double from) const {
    const std::vector<float> all = left();
    const double offset = offsetNow();
    for (std::size_t i = 0; i < all.size(); ++i)
      if (offset + static_cast<double>(i) / kRate >= from && std::fabs(all[i]) > kSilence) return i;
    return std::string::npos;
  }
  // The first audible frame from frame `from` on, or npos; cheap to ask often (nothing is copied).
  std::size_t firstSoundFrom(std::size_t from) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = from; i < left_.size(); ++i)
      if (std::fabs(left_[i]) > kSilence) return i;
    return std::string::npos;
  }
  // The last audible frame before a silence of `quiet` seconds that lies after `from`, or npos.
  std::size_t lastSoundBefore(double from, double quiet) const {
    const std::vector<float> all = left();
    const double offset = offsetNow();
    std::size_t lastSound = std::string::npos, run = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (std::fabs(all[i]) > kSilence) {
        lastSound = i;
        run = 0;
        continue;
      }
      if (++run >= static_cast<std::size_t>(quiet * kRate) && offset + static_cast<double>(i) / kRate >= from)
        return lastSound;
    }
    return std::string::npos;
  }

 private:
  double offsetNow() const {
    std::lock_guard lock(mutex_);
    return median(offsets_);
  }
  static void onContext(pa_context* context, void* self) {
    auto* me = static_cast<MonitorRecorder*>(self);
    if (pa_context_get_state(context) != PA_CONTEXT_READY || me->stream_) return;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 2};
    me->stream_ = pa_stream_new(context, "monitor", &spec, nullptr);
    pa_stream_set_read_callback(me->stream_, &onRead, me);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.fragsize = me->fragmentBytes_;
    pa_stream_connect_record(me->stream_, me->device_.c_str(), &buffer,
                             static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING |
                                                            PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY));
  }
  static void onRead(pa_stream* stream, std::size_t, void* self) {
    auto* me = static_cast<MonitorRecorder*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
      std::lock_guard lock(me->mutex_);
      const std::size_t frames = bytes / 8;
      for (std::size_t i = 0; i < frames; ++i)
        me->left_.push_back(data ? static_cast<const float*>(data)[2 * i] : 0.0f);
      pa_stream_drop(stream);
    }
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &latency, &negative) != 0) return;
    const double signedLatency = (negative ? -1.0 : 1.0) * static_cast<double>(latency) / 1e6;
    std::lock_guard lock(me->mutex_);
    if (me->left_.empty()) return;
    // The last frame read was played `signedLatency` ago.
    me->offsets_.push_back(nowSeconds() - signedLatency - static_cast<double>(me->left_.size() - 1) / kRate);
    if (me->offsets_.size() > 4000) me->offsets_.erase(me->offsets_.begin(), me->offsets_.begin() + 2000);
  }

  const std::uint32_t fragmentBytes_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::string device_;
  mutable std::mutex mutex_;
  std::vector<float> left_;
  std::vector<double> offsets_;
};

}  // namespace ravnel::bench
