#include "platform/audio/output/pulse_output.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

#include "platform/audio/playout.h"

namespace ravnel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kFrameBytes = sizeof(float) * Playout::kChannels;
// A playing stream whose server has answered nothing for this long has stalled (a stopped server).
constexpr std::chrono::milliseconds kStallTime = patience::kOutputTaking;
// How often the timing is asked for while playing, when the library has not asked itself.
constexpr std::chrono::milliseconds kTimingEvery{1000};
// How soon a server that went away (or was never there) is looked for again.
constexpr pa_usec_t kReconnectUsec = 1000 * PA_USEC_PER_MSEC;

// Each callback also takes the output's own lock (see PulseOutput::lock_).
template <void (PulseOutput::*method)()>
void call(void* user) {
  auto* self = static_cast<PulseOutput*>(user);
  std::lock_guard lock(self->callbackLock());
  (self->*method)();
}
void onContext(pa_context*, void* user) { call<&PulseOutput::contextChanged>(user); }
void onStream(pa_stream*, void* user) { call<&PulseOutput::streamChanged>(user); }
void onWrite(pa_stream*, std::size_t, void* user) { call<&PulseOutput::writeWanted>(user); }
void onTiming(pa_stream*, void* user) { call<&PulseOutput::timingAnswered>(user); }
void onUnderflow(pa_stream*, void* user) { call<&PulseOutput::ranDry>(user); }
void onReconnect(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user) {
  call<&PulseOutput::reconnectDue>(user);
}

void forget(pa_operation* operation) {
  if (operation) pa_operation_unref(operation);
}

}  // namespace

// Holds the main loop's lock, then the output's own, for a scope (any thread but the loop's).
class PulseOutput::Locked {
 public:
  explicit Locked(const PulseOutput& output) : loop_(output.loop_), own_(output.lock_) {
    if (loop_) pa_threaded_mainloop_lock(loop_);
    own_.lock();
  }
  ~Locked() {
    own_.unlock();
    if (loop_) pa_threaded_mainloop_unlock(loop_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pa_threaded_mainloop* loop_;
  std::recursive_mutex& own_;
};

PulseOutput::PulseOutput(PulseOutputOptions options) : options_(std::move(options)) {
  connectingSince_ = Clock::now();
  loop_ = pa_threaded_mainloop_new();
  // Named before it starts: once running, the name would go to the calling thread instead.
  if (loop_) pa_threaded_mainloop_set_name(loop_, "sound server");
  if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) {
    if (loop_) pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    setServer(Server::Absent);
    return;
  }
  Locked lock(*this);
  connect();
}

PulseOutput::~PulseOutput() {
  if (!loop_) return;
  {
    Locked lock(*this);
    dropStream();
    dropContext();
    if (reconnect_) pa_threaded_mainloop_get_api(loop_)->time_free(reconnect_);
    reconnect_ = nullptr;
  }
  pa_threaded_mainloop_stop(loop_);  // the loop's thread never waits on the server: it ends at once
  pa_threaded_mainloop_free(loop_);
}

// ---------------------------------------------------------------------------------------------
// The server's state

void PulseOutput::setServer(Server server) {
  {
    std::lock_guard lock(stateMutex_);
    server_ = server;
    if (server == Server::Connecting) connectingSince_ = Clock::now();
  }
  stateChanged_.notify_all();
}

PulseOutput::Server PulseOutput::server() const {
  std::lock_guard lock(stateMutex_);
  if (server_ == Server::Connecting && Clock::now() - connectingSince_ >= kAnswerTime) return Server::Silent;
  return server_;
}

PulseOutput::Server PulseOutput::awaitServer() {
  {
    std::unique_lock lock(stateMutex_);
    stateChanged_.wait_until(lock, connectingSince_ + kAnswerTime, [&] { return server_ != Server::Connecting; });
  }
  return server();
}

// ---------------------------------------------------------------------------------------------
// The loop's side, with its lock held

void PulseOutput::connect() {
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, options_.applicationName.c_str());
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, options_.applicationId.c_str());
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, options_.applicationId.c_str());
  context_ =
      pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), options_.applicationName.c_str(), properties);
  pa_proplist_free(properties);
  setServer(Server::Connecting);
  if (context_) {
    pa_context_set_state_callback(context_, &onContext, this);
    // Never a server of our own: one that is not running is not to be started by a music player.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) return;
  }
  dropContext();
  setServer(Server::Absent);
  reconnectLater();
}

void PulseOutput::reconnectLater() {
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  struct timeval when {};
  pa_timeval_add(pa_gettimeofday(&when), kReconnectUsec);
  if (reconnect_)
    api->time_restart(reconnect_, &when);
  else
    reconnect_ = api->time_new(api, &when, &onReconnect, this);
}

void PulseOutput::reconnectDue() {
  pa_threaded_mainloop_get_api(loop_)->time_free(reconnect_);
  reconnect_ = nullptr;
  if (!context_) connect();
}

void PulseOutput::dropContext() {
  if (!context_) return;
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

void PulseOutput::contextChanged() {
  if (!context_) return;
  switch (pa_context_get_state(context_)) {
    case PA_CONTEXT_READY:
      setServer(Server::Ready);
      if (lost_) {
        lost_ = false;
        backToSay_ = true;
        wakeDecoder();
      }
      if (open_ && !stream_) makeStream();
      return;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      dropStream();
      dropContext();
      if (open_) {
        open_ = false;
        lost_ = true;
        lostToSay_ = true;
        wakeDecoder();
      }
      setServer(Server::Absent);
      reconnectLater();
      return;
    default:
      return;
  }
}

void PulseOutput::makeStream() {
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
  pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, mediaName_.empty() ? "Music" : mediaName_.c_str());
  pa_proplist_sets(properties, PA_PROP_MEDIA_ICON_NAME, options_.applicationId.c_str());
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate_), Playout::kChannels};
  stream_ = pa_stream_new_with_proplist(context_, mediaName_.empty() ? "Music" : mediaName_.c_str(), &spec, nullptr,
                                        properties);
  pa_proplist_free(properties);
  if (!stream_) return;
  pa_stream_set_state_callback(stream_, &onStream, this);
  pa_stream_set_write_callback(stream_, &onWrite, this);
  pa_stream_set_latency_update_callback(stream_, &onTiming, this);
  pa_stream_set_underflow_callback(stream_, &onUnderflow, this);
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
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
  streamReady_ = false;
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
      writeWanted();
      return;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      // With its server the context goes too (contextChanged); alone (its sink removed, say) the
      // stream is made again at once.
      if (!context_ || pa_context_get_state(context_) != PA_CONTEXT_READY) return;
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
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  const std::uint64_t device = timing ? frames(timing->sink_usec + timing->transport_usec) : 0;
  now.committed = std::min(taken, now.heard + device);
  last_ = now;
  return now;
}

// ---------------------------------------------------------------------------------------------
// The decoder's and the window's side

std::string PulseOutput::open(int rate, Playout& source) {
  if (!loop_) return "no sound server";
  Locked lock(*this);
  source_ = &source;
  rate_ = rate;
  open_ = true;
  lostToSay_ = backToSay_ = false;
  if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY && !stream_) makeStream();
  return {};
}

void PulseOutput::close() {
  Locked lock(*this);
  open_ = false;
  dropStream();
}

bool PulseOutput::isOpen() const {
  Locked lock(*this);
  return open_;
}

void PulseOutput::start() {
  Locked lock(*this);
  playing_ = true;
  answeredAt_ = Clock::now();  // the time to answer starts now, not at the pause
  if (!stream_) return;
  forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
  writeWanted();
}

void PulseOutput::pause() {
  Locked lock(*this);
  playing_ = false;
  if (stream_) forget(pa_stream_cork(stream_, 1, nullptr, nullptr));
}

void PulseOutput::flush() {
  Locked lock(*this);
  if (!stream_ || !streamReady_) return;
  forget(pa_stream_flush(stream_, nullptr, nullptr));
  dry_ = false;
  starving_.store(true, std::memory_order_relaxed);
}

void PulseOutput::drain() {
  Locked lock(*this);
  if (stream_ && streamReady_) forget(pa_stream_trigger(stream_, nullptr, nullptr));
}

void PulseOutput::framesReady() {
  if (!loop_ || !starving_.load(std::memory_order_relaxed)) return;
  Locked lock(*this);
  writeWanted();
}

void PulseOutput::setMediaName(const std::string& name) {
  Locked lock(*this);
  mediaName_ = name;
  if (!stream_ || !streamReady_) return;
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, name.c_str());
  forget(pa_stream_proplist_update(stream_, PA_UPDATE_REPLACE, properties, nullptr, nullptr));
  pa_proplist_free(properties);
}

std::uint64_t PulseOutput::heardFrame() const {
  Locked lock(*this);
  return position().heard;
}

std::uint64_t PulseOutput::committedFrame() const {
  Locked lock(*this);
  return position().committed;
}

AudioOutput::Health PulseOutput::health() {
  if (!loop_) return Health::Fine;
  const bool silent = server() == Server::Silent;
  Locked lock(*this);
  if (lostToSay_) {
    lostToSay_ = false;
    return Health::Lost;
  }
  if (backToSay_) {
    backToSay_ = false;
    return Health::Back;
  }
  if (!open_ || !playing_) return Health::Fine;
  if (!streamReady_) return silent ? Health::Stalled : Health::Fine;
  const auto now = Clock::now();
  if (now - answeredAt_ >= kStallTime) return Health::Stalled;
  if (!timingAsked_ && now - answeredAt_ >= kTimingEvery) {
    pa_operation* asked = pa_stream_update_timing_info(stream_, nullptr, nullptr);
    timingAsked_ = asked != nullptr;
    forget(asked);
  }
  return Health::Fine;
}

}  // namespace ravnel
