#include "sdl_audio_device.h"

#include <SDL.h>

#include <mutex>

namespace ravnel {
namespace {

// SDL's subsystem start and stop are not safe to run from two threads at once; each engine opens
// its device from its own decoder thread.
std::mutex& sdlMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::string SdlAudioDevice::open(int rate, int bufferFrames, Fill fill, void* user) {
  close();
  std::lock_guard lock(sdlMutex());
  // SDL would otherwise catch SIGINT and SIGTERM to queue a quit event nobody reads, and the
  // player could no longer be ended by a signal (at logout, say).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The sound server's mixer shows the stream under the program's name.
  SDL_SetHint(SDL_HINT_APP_NAME, "Ravnel Player");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Ravnel Player");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Music");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(channels());
  want.samples = static_cast<Uint16>(bufferFrames);
  fill_ = fill;
  user_ = user;
  want.callback = [](void* self, Uint8* stream, int bytes) {
    const auto* device = static_cast<const SdlAudioDevice*>(self);
    device->fill_(device->user_, reinterpret_cast<float*>(stream),
                  bytes / static_cast<int>(sizeof(float) * channels()));
  };
  want.userdata = this;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return reason.empty() ? "no audio output" : reason;
  }
  device_ = device;
  rate_ = have.freq;
  SDL_PauseAudioDevice(device, 0);
  return {};
}

void SdlAudioDevice::close() {
  if (device_ == 0) return;
  std::lock_guard lock(sdlMutex());
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
  rate_ = 0;
}

}  // namespace ravnel
