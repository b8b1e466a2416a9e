#include "platform/audio/output/output_choice.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/audio/output/pulse_output.h"
#include "platform/audio/output/sdl_output.h"

namespace ravnel {
namespace {

// The sound server's stream when a server answers (or is there but stopped: SDL would hang in it
// then), SDL's output when none is there. Chosen at each open; the window's switches go to both,
// so the one opened next starts as the window last said.
class ChosenOutput final : public AudioOutput {
 public:
  explicit ChosenOutput(const AudioEngineOptions& options) : sdl_(options.deviceBufferFrames) {}

  std::string open(int rate, Playout& source) override {
    AudioOutput* chosen = pulse_.awaitServer() == PulseOutput::Server::Absent ? static_cast<AudioOutput*>(&sdl_)
                                                                              : static_cast<AudioOutput*>(&pulse_);
    active_.store(chosen, std::memory_order_release);
    return chosen->open(rate, source);
  }
  void close() override { active().close(); }
  bool isOpen() const override { return active().isOpen(); }
  int rate() const override { return active().rate(); }
  void start() override {
    pulse_.start();
    sdl_.start();
  }
  void pause() override {
    pulse_.pause();
    sdl_.pause();
  }
  void flush() override { active().flush(); }
  void drain() override { active().drain(); }
  void framesReady() override { active().framesReady(); }
  void setMediaName(const std::string& name) override { pulse_.setMediaName(name); }
  std::uint64_t heardFrame() const override { return active().heardFrame(); }
  std::uint64_t committedFrame() const override { return active().committedFrame(); }
  // A server back after the stream was lost is said even when SDL was tried in between.
  Health health() override {
    const Health health = active().health();
    if (&active() == &pulse_ || health != Health::Fine) return health;
    return pulse_.health() == Health::Back ? Health::Back : Health::Fine;
  }

 private:
  AudioOutput& active() const { return *active_.load(std::memory_order_acquire); }

  PulseOutput pulse_;
  SdlOutput sdl_;
  std::atomic<AudioOutput*> active_{&pulse_};  // set by the decoder's open, read by any thread
};

// SDL_AUDIODRIVER names one of SDL's drivers (the disk driver of the tests, say): SDL then serves
// alone, unless it names the sound server's.
bool soundServerAllowed() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (!driver || !*driver) return true;
  const std::string name = driver;
  return name == "pulseaudio" || name == "pulse" || name == "pipewire";
}

}  // namespace

std::unique_ptr<AudioOutput> makeOutput(const AudioEngineOptions& options) {
  if (!soundServerAllowed()) return std::make_unique<SdlOutput>(options.deviceBufferFrames);
  return std::make_unique<ChosenOutput>(options);
}

}  // namespace ravnel
