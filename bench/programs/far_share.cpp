// Playing a 320 kbit/s file from a share far away (the delay file system answering every read of a
// file 150 ms late, with no page cache) against the same file on the local disk, each through the
// engine on SDL's disk driver in real time. The driver's file holds what a listener heard: any
// silence after the first sound and before the last is a dropout.
//
//   bench_far_share LOCAL_FILE SHARED_FILE [SECONDS]
#include "platform/audio/audio_engine.h"
#include "support/engine_queue.h"
#include "support/timing.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ravnel;
using namespace ravnel::bench;

namespace {

constexpr double kRate = 44100;              // what the engine asks of the device, and the disk driver gives
constexpr float kSilence = 1e-4f;            // below this a sample counts as silent
constexpr std::size_t kDropoutFrames = 441;  // 10 ms: pink noise is never silent this long

struct Played {
  bool ok = false;
  double wall = 0;          // from the file given to SECONDS heard
  int dropouts = 0;         // silent runs of 10 ms or more inside what was heard
  double longestGapMs = 0;  // the longest silent run inside what was heard
  bool waited = false;      // the status line said it waits for the drive
};

Played play(const std::string& file, double seconds) {
  const std::string output =
      std::filesystem::temp_directory_path() / ("ravnel-far-" + std::to_string(::getpid()) + ".raw");
  ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  Played played;
  {
    EngineQueue queue;
    AudioEngine engine(queue.dispatcher());
    const auto subscription = engine.subscribeStatus(
        [&] { played.waited = played.waited || engine.statusText().rfind("Waiting for", 0) == 0; });
    // The position moves without a notification: a tick every 10 ms has it looked at.
    std::atomic<bool> done{false};
    std::thread ticker([&] {
      while (!done) {
        queue.dispatcher()([] {});
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    const double start = nowSeconds();
    engine.setFileName(file);
    played.ok = queue.runUntil([&] { return engine.currentPosition() >= seconds; }, std::chrono::seconds(600));
    played.wall = nowSeconds() - start;
    done = true;
    ticker.join();
    if (!played.ok) std::fprintf(stderr, "%s did not play: %s\n", file.c_str(), engine.statusText().c_str());
  }  // the engine closes the device, and with it the driver's file
  std::ifstream in(output, std::ios::binary);
  std::vector<float> left;
  float frame[2];
  while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) left.push_back(frame[0]);
  std::filesystem::remove(output);
  std::size_t first = 0;
  while (first < left.size() && std::fabs(left[first]) <= kSilence) ++first;
  std::size_t last = left.size();
  while (last > first && std::fabs(left[last - 1]) <= kSilence) --last;
  std::size_t run = 0, longest = 0;
  for (std::size_t i = first; i < last; ++i) {
    run = std::fabs(left[i]) <= kSilence ? run + 1 : 0;
    if (run == kDropoutFrames) ++played.dropouts;
    longest = std::max(longest, run);
  }
  played.longestGapMs = static_cast<double>(longest) * 1000.0 / kRate;
  return played;
}

void report(const char* what, const Played& played) {
  std::printf("REPORT %s: %d dropouts, longest silence %.1f ms, %s, %.2f s to play\n", what, played.dropouts,
              played.longestGapMs, played.waited ? "said it waited" : "never said it waited", played.wall);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s LOCAL_FILE SHARED_FILE [SECONDS]\n", argv[0]);
    return 2;
  }
  const double seconds = argc > 3 ? std::atof(argv[3]) : 30.0;
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("PULSE_SERVER", "unix:/nonexistent", 1);  // SDL's disk driver, not a sound server
  const Played local = play(argv[1], seconds);
  const Played far = play(argv[2], seconds);
  if (!local.ok || !far.ok) return 1;
  report("local disk", local);
  report("share far away", far);
  std::printf("RATIO far share / local disk, time to play %.0f s: %.3f; dropouts %d (local %d)\n", seconds,
              far.wall / local.wall, far.dropouts, local.dropouts);
  return far.dropouts == 0 ? 0 : 1;
}
