// The stream's side on the loop's thread: made when the decoder opens and a server is there, its
// requests for audio answered straight from the ring, its timing read into the position heard.
#include <pulse/pulseaudio.h>

#include <algorithm>

#include "platform/audio/output/pulse_output.h"
#include "platform/audio/playout.h"

namespace ravnel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kFrameBytes = sizeof(float) * Playout::kChannels;

// Each callback also takes the connection's own lock (see PulseConnection::lock_).
template <void (PulseOutput::*method)()>
void call(void* user) {
  auto* self = static_cast<PulseOutput*>(user);
  std::lock_guard lock(self->callbackLock());
  (self->*method)();
}
void onStream(pa_stream*, void* user) { call<&PulseOutput::streamChanged>(user); }
void onWrite(pa_stream*, std::size_t, void* user) { call<&PulseOutput::writeWanted>(user); }
void onTiming(pa_stream*, void* user) { call<&PulseOutput::timingAnswered>(user); }
void onUnderflow(pa_stream*, void* user) { call<&PulseOutput::ranDry>(user); }
void onSuspended(pa_stream*, void* user) { call<&PulseOutput::suspendedChanged>(user); }

}  // namespace

void PulseOutput::serverReady() {
  if (lost_) {
    lost_ = false;
    backToSay_ = true;
    wakeDecoder();
  }
  if (open_ && !stream_) makeStream();
}

void PulseOutput::serverGone() {
  dropStream();
  if (!open_) return;
  open_ = false;
  lost_ = true;
  lostToSay_ = true;
  wakeDecoder();
}

void PulseOutput::makeStream() {
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
  pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, mediaName_.empty() ? "Music" : mediaName_.c_str());
  pa_proplist_sets(properties, PA_PROP_MEDIA_ICON_NAME, options_.names.applicationId.c_str());
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate_), Playout::kChannels};
  stream_ = pa_stream_new_with_proplist(connection_.readyContext(), mediaName_.empty() ? "Music" : mediaName_.c_str(),
                                        &format, nullptr, properties);
  pa_proplist_free(properties);
  if (!stream_) return;
  pa_stream_set_state_callback(stream_, &onStream, this);
  pa_stream_set_write_callback(stream_, &onWrite, this);
  pa_stream_set_latency_update_callback(stream_, &onTiming, this);
  pa_stream_set_underflow_callback(stream_, &onUnderflow, this);
  pa_stream_set_suspended_callback(stream_, &onSuspended, this);
  const auto bytes = [&](double seconds) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds * rate_) * kFrameBytes);
  };
  pa_buffer_attr buffer{};
  buffer.maxlength = static_cast<std::uint32_t>(-1);
  buffer.tlength = bytes(options_.bufferSeconds);
  buffer.prebuf = bytes(options_.startSeconds);
  buffer.minreq = bytes(options_.requestSeconds);
  buffer.fragsize = static_cast<std::uint32_t>(-1);
  // The player's volume is its own, applied to the samples: the stream stays at 100 %.
  pa_cvolume volume;
  pa_cvolume_set(&volume, Playout::kChannels, PA_VOLUME_NORM);
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                    PA_STREAM_ADJUST_LATENCY |
                                                    (playing_ ? PA_STREAM_NOFLAGS : PA_STREAM_START_CORKED));
  if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, &volume, nullptr) < 0) dropStream();
}

void PulseOutput::dropStream() {
  if (!stream_) return;
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_stream_set_latency_update_callback(stream_, nullptr, nullptr);
  pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
  pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
  streamReady_ = false;
  suspended_ = false;
  timingAsked_ = false;
  dry_ = false;
  starving_.store(false, std::memory_order_relaxed);
}

void PulseOutput::streamChanged() {
  if (!stream_) return;
  switch (pa_stream_get_state(stream_)) {
    case PA_STREAM_READY:
      streamReady_ = true;
      answeredAt_ = Clock::now();
      suspendedChanged();
      writeWanted();
      return;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      // With its server the context goes too (contextChanged); alone (its sink removed, say) the
      // stream is made again at once.
      if (!connection_.readyContext()) return;
      dropStream();
      if (open_) {
        open_ = false;
        lostToSay_ = true;
        backToSay_ = true;
        wakeDecoder();
      }
      return;
    default:
      return;
  }
}

// Takes from the ring all the server wants, in as few writes as the ring allows.
void PulseOutput::writeWanted() {
  if (!stream_ || !streamReady_ || !source_) return;
  starving_.store(false, std::memory_order_relaxed);
  std::size_t wanted = pa_stream_writable_size(stream_);
  if (wanted == static_cast<std::size_t>(-1)) return;
  while (wanted >= kFrameBytes) {
    void* data = nullptr;
    std::size_t bytes = wanted - wanted % kFrameBytes;
    if (pa_stream_begin_write(stream_, &data, &bytes) < 0 || !data || bytes < kFrameBytes) return;
    const std::size_t room = bytes / kFrameBytes;
    const std::size_t frames = source_->take(static_cast<float*>(data), room);
    if (frames == 0) {
      pa_stream_cancel_write(stream_);
      starving_.store(true, std::memory_order_relaxed);
      return;
    }
    if (pa_stream_write(stream_, data, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    dry_ = false;
    wanted -= std::min(wanted, frames * kFrameBytes);
    if (frames < room) {
      starving_.store(true, std::memory_order_relaxed);
      return;
    }
  }
}

void PulseOutput::timingAnswered() {
  answeredAt_ = Clock::now();
  timingAsked_ = false;
}

// Everything written has gone to the sink, which still has its own buffer to play. The server's
// indexes stand still from here (it waits to be filled again), so the time heard goes on by the
// clock until that buffer has played out.
void PulseOutput::ranDry() {
  const pa_timing_info* timing = stream_ ? pa_stream_get_timing_info(stream_) : nullptr;
  dry_ = true;
  dryAt_ = Clock::now();
  dryLeft_ = timing ? timing->sink_usec : 0;
}

void PulseOutput::suspendedChanged() {
  const bool now = stream_ && pa_stream_is_suspended(stream_) == 1;
  if (now && !suspended_) suspendedAt_ = Clock::now();
  suspended_ = now;
  wakeDecoder();
}

void PulseOutput::wakeDecoder() const {
  if (source_) source_->doorbell().ring();
}

PulseOutput::Position PulseOutput::position() const {
  if (!stream_ || !streamReady_ || !source_) return last_;
  pa_usec_t latency = 0;
  int negative = 0;
  // No answer yet since a flush or a cork: the last position stands.
  if (pa_stream_get_latency(stream_, &latency, &negative) != 0) return last_;
  const auto frames = [&](pa_usec_t usec) { return static_cast<std::uint64_t>(usec * rate_ / PA_USEC_PER_SEC); };
  const std::uint64_t taken = source_->ring().readFrames();
  if (dry_) {
    const auto played = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - dryAt_).count();
    const std::uint64_t left = frames(dryLeft_ > static_cast<pa_usec_t>(played) ? dryLeft_ - played : 0);
    last_ = Position{taken > left ? taken - left : 0, taken};
    return last_;
  }
  const std::uint64_t held = negative ? 0 : frames(latency);
  Position now;
  now.heard = taken > held ? taken - held : 0;
  // The sink renders ahead of what is heard by up to the latency it was configured for (a null
  // sink, or a sound card's on a timer, renders in pieces of it), and plays what it has rendered
  // whatever is written after; its current latency may say far less at that moment.
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  const std::uint64_t device =
      timing ? frames(std::max(timing->sink_usec, timing->configured_sink_usec) + timing->transport_usec) : 0;
  now.committed = std::min(taken, now.heard + device);
  last_ = now;
  return now;
}

}  // namespace ravnel
