#pragma once
// What the decoder thread sleeps on between bursts: rung by the window when it sends a command and
// by SDL's audio callback when the ring runs low. A semaphore, so a ring between the sleeper's last
// look and its sleep is not lost, and ringing takes no lock (the callback must not wait).
#include <SDL.h>

#include <chrono>

namespace ravnel {

class Doorbell {
 public:
  Doorbell() : sem_(SDL_CreateSemaphore(0)) {}
  ~Doorbell() {
    if (sem_) SDL_DestroySemaphore(sem_);
  }
  Doorbell(const Doorbell&) = delete;
  Doorbell& operator=(const Doorbell&) = delete;

  // Any thread.
  void ring() {
    if (sem_) SDL_SemPost(sem_);
  }
  // The sleeper: returns when rung (at once if rung since the last wait) or after `limit`.
  void wait(std::chrono::milliseconds limit) {
    if (!sem_) {
      SDL_Delay(static_cast<Uint32>(limit.count()));
      return;
    }
    if (SDL_SemWaitTimeout(sem_, static_cast<Uint32>(limit.count())) == 0)
      while (SDL_SemTryWait(sem_) == 0) {  // rings that came together count as one
      }
  }

 private:
  SDL_sem* sem_;
};

}  // namespace ravnel
