#include "platform/audio/output/pulse_output.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/audio/playout.h"
#include "platform/patience.h"

namespace ravnel {
namespace {

using Clock = std::chrono::steady_clock;

// A playing stream whose server has answered nothing for this long has stalled (a stopped server).
constexpr std::chrono::milliseconds kStallTime = patience::kOutputTaking;
// How often the timing is asked for while playing, when the library has not asked itself.
constexpr std::chrono::milliseconds kTimingEvery{1000};

void forget(pa_operation* operation) {
  if (operation) pa_operation_unref(operation);
}

}  // namespace

std::unique_ptr<AudioOutput> makePulseOutput(const AudioEngineOptions&) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const std::string name = driver ? driver : "";
  if (!name.empty() && name != "pulseaudio" && name != "pulse" && name != "pipewire") return nullptr;
  return std::make_unique<PulseOutput>();
}

PulseOutput::PulseOutput(PulseOutputOptions options)
    : options_(std::move(options)), connection_(options_.names, *this) {}

PulseOutput::~PulseOutput() {
  {
    Locked lock(connection_);
    dropStream();
  }
  connection_.shutDown();  // no callback of ours runs after this
}

std::string PulseOutput::open(int rate, Playout& source) {
  if (!connection_.running() || connection_.awaitServer() == Server::Absent) return "no sound server";
  Locked lock(connection_);
  source_ = &source;
  rate_ = rate;
  open_ = true;
  lostToSay_ = backToSay_ = false;
  if (connection_.readyContext() && !stream_) makeStream();
  return {};
}

void PulseOutput::close() {
  Locked lock(connection_);
  open_ = false;
  dropStream();
}

bool PulseOutput::isOpen() const {
  Locked lock(connection_);
  return open_;
}

void PulseOutput::start() {
  Locked lock(connection_);
  playing_ = true;
  answeredAt_ = startedAt_ = Clock::now();  // the time to answer starts now, not at the pause
  if (!stream_) return;
  forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
  writeWanted();
}

void PulseOutput::pause() {
  Locked lock(connection_);
  playing_ = false;
  if (stream_) forget(pa_stream_cork(stream_, 1, nullptr, nullptr));
}

void PulseOutput::flush() {
  Locked lock(connection_);
  if (!stream_ || !streamReady_) return;
  forget(pa_stream_flush(stream_, nullptr, nullptr));
  dry_ = false;
  starving_.store(true, std::memory_order_relaxed);
}

void PulseOutput::drain() {
  Locked lock(connection_);
  if (stream_ && streamReady_) forget(pa_stream_trigger(stream_, nullptr, nullptr));
}

void PulseOutput::framesReady() {
  if (!connection_.running() || !starving_.load(std::memory_order_relaxed)) return;
  Locked lock(connection_);
  writeWanted();
}

void PulseOutput::setMediaName(const std::string& name) {
  Locked lock(connection_);
  mediaName_ = name;
  if (!stream_ || !streamReady_) return;
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, name.c_str());
  forget(pa_stream_proplist_update(stream_, PA_UPDATE_REPLACE, properties, nullptr, nullptr));
  pa_proplist_free(properties);
}

std::uint64_t PulseOutput::heardFrame() const {
  Locked lock(connection_);
  return position().heard;
}

std::uint64_t PulseOutput::committedFrame() const {
  Locked lock(connection_);
  return position().committed;
}

AudioOutput::Health PulseOutput::health() {
  if (!connection_.running()) return Health::Fine;
  const bool silent = connection_.server() == Server::Silent;
  Locked lock(connection_);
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
  // A suspended sink answers, but plays nothing. A sink suspended while the stream was corked wakes
  // as the stream starts: only one that stays so while playing counts.
  if (suspended_ && now - std::max(suspendedAt_, startedAt_) >= kStallTime) return Health::Stalled;
  if (!timingAsked_ && now - answeredAt_ >= kTimingEvery) {
    pa_operation* asked = pa_stream_update_timing_info(stream_, nullptr, nullptr);
    timingAsked_ = asked != nullptr;
    forget(asked);
  }
  return Health::Fine;
}

}  // namespace ravnel
