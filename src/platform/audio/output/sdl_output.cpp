#include "platform/audio/output/sdl_output.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "platform/audio/playout.h"
#include "platform/patience.h"

namespace ravnel {
namespace {

// SDL's subsystem start and stop are not safe to run from two threads at once; each engine opens
// its device from its own decoder thread. Never destroyed: a close left running may hold it
// while the program ends.
std::mutex& sdlMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// std::timed_mutex would do, but its timed wait is invisible to ThreadSanitizer.
bool lockWithin(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!lock.try_lock()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// How long an open waits for a close still running elsewhere, and how long a close waits for SDL
// before leaving it to finish on its own: a stopped sound server would otherwise hold the caller
// (and the program's exit) until it is continued.
constexpr std::chrono::milliseconds kOpenWait = patience::kSdlOpenAfterClose;
constexpr std::chrono::milliseconds kCloseWait = patience::kSdlClose;
// A device that asks for no audio for this long while playing has stalled (a sound server that
// was stopped, say); its buffers last a few tens of milliseconds.
constexpr std::chrono::milliseconds kStallTime = patience::kOutputTaking;

// What the user is told when no device opens; SDL's own words (a driver's name, ALSA's error) go
// to the standard error, for whoever looks into it.
std::string noDevice(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "ravnel-player: no sound device: %s\n", why.c_str());
  return "no sound server or sound card answers; check the sound settings, then press Play";
}

void fillFromSdl(void* userdata, Uint8* stream, int bytes) {
  auto* callback = static_cast<SdlOutput::Callback*>(userdata);
  callback->calls.fetch_add(1, std::memory_order_relaxed);
  if (callback->cut.load(std::memory_order_acquire)) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    return;
  }
  callback->source->fill(reinterpret_cast<float*>(stream),
                         static_cast<std::size_t>(bytes) / (sizeof(float) * Playout::kChannels));
}

}  // namespace

std::string SdlOutput::open(int rate, Playout& source) {
  close();
  std::unique_lock lock(sdlMutex(), std::defer_lock);
  if (!lockWithin(lock, kOpenWait)) return "the sound device is still closing; press Play again";
  // SDL would otherwise catch SIGINT and SIGTERM to queue a quit event nobody reads, and the
  // player could no longer be ended by a signal (at logout, say).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The sound server's mixer shows the stream under the program's name.
  SDL_SetHint(SDL_HINT_APP_NAME, "Ravnel Player");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Ravnel Player");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Music");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return noDevice(SDL_GetError());
  auto callback = std::make_shared<Callback>();
  callback->source = &source;
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(Playout::kChannels);
  want.samples = static_cast<Uint16>(bufferFrames_);
  want.callback = &fillFromSdl;
  want.userdata = callback.get();
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return noDevice(reason);
  }
  callback_ = std::move(callback);
  device_ = device;
  rate_ = have.freq;
  source_.store(&source, std::memory_order_release);
  calls_ = 0;
  calledAt_ = std::chrono::steady_clock::now();
  SDL_PauseAudioDevice(device, 0);
  return {};
}

void SdlOutput::close() {
  if (device_ == 0) return;
  const SDL_AudioDeviceID device = device_;
  device_ = 0;
  rate_ = 0;
  // SDL's lock is the one its audio thread holds around each callback, so after this no call of
  // fill is running or will run. It is not held while the thread waits on the sound server.
  SDL_LockAudioDevice(device);
  callback_->cut.store(true, std::memory_order_release);
  SDL_UnlockAudioDevice(device);
  // SDL_CloseAudioDevice joins SDL's audio thread, which may be waiting on a server that has
  // stopped: the close runs on a thread of its own that keeps the callback record alive.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> closed = done->get_future();
  std::thread closer([device, callback = callback_, done] {
    {
      std::lock_guard lock(sdlMutex());
      SDL_CloseAudioDevice(device);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SDL_TLSCleanup();  // SDL keeps per-thread error text; this thread is not one SDL made
    done->set_value();
  });
  // In time, the closer is joined: nothing of the device outlives the close.
  if (closed.wait_for(kCloseWait) == std::future_status::ready)
    closer.join();
  else
    closer.detach();
  callback_.reset();
}

std::uint64_t SdlOutput::heardFrame() const {
  const Playout* source = source_.load(std::memory_order_acquire);
  return source ? source->ring().readFrames() : 0;
}

AudioOutput::Health SdlOutput::health() {
  if (device_ == 0) return Health::Fine;
  if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
    close();
    return Health::Lost;
  }
  const auto now = std::chrono::steady_clock::now();
  const std::uint64_t calls = callback_->calls.load(std::memory_order_relaxed);
  if (calls != calls_ || !playing_.load(std::memory_order_relaxed)) {
    calls_ = calls;
    calledAt_ = now;  // a pause is no stall: count from when playing starts again
    return Health::Fine;
  }
  return now - calledAt_ >= kStallTime ? Health::Stalled : Health::Fine;
}

}  // namespace ravnel
