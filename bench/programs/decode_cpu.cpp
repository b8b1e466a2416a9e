// Decoding a whole file through the engine to SDL's disk driver at full speed (no delay between
// buffers, written to /dev/null), against `mpg123 -t` (decode only, no output) on the same file.
// CPU time, interleaved rounds, medians.
//
//   bench_decode_cpu FILE [ROUNDS]
//
// The disk driver's own thread, run without a delay, spins writing silence whenever it has caught
// up with the decoder, so its CPU is the harness's, not the player's: the figure compared is the
// engine's decoder thread (decoding, resampling to the device rate, filling the ring); the audio
// thread and the whole process are printed beside it.
#include "platform/audio/audio_engine.h"
#include "support/engine_queue.h"
#include "support/thread_cpu.h"
#include "support/timing.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace ravnel;
using namespace ravnel::bench;

namespace {

struct EngineRun {
  bool ok = false;
  double wall = 0, decoder = 0, audio = 0, process = 0;
};

EngineRun decodeOnce(const std::string& file) {
  EngineQueue queue;
  const double cpuBefore = processCpuSeconds();
  const std::map<int, ThreadCpu> before = threadCpu();
  EngineRun run;
  {
    AudioEngine engine(queue.dispatcher());
    bool ended = false;
    MediaPlayer::Listener listener;
    listener.endOfStream = [&] { ended = true; };
    engine.setListener(listener);
    const double start = nowSeconds();
    engine.setFileName(file);
    run.ok = queue.runUntil([&] { return ended && engine.playState() == MediaPlayer::PlayState::Stopped; },
                            std::chrono::seconds(600)) &&
             engine.statusText().find("Cannot") == std::string::npos;
    run.wall = nowSeconds() - start;
    // The engine's threads are still there: the one not made by SDL and not this one is its decoder.
    const CpuSplit split = cpuSince(before);
    run.decoder = split.others;
    run.audio = split.sdl;
  }
  run.process = processCpuSeconds() - cpuBefore;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string file = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  ::setenv("SDL_DISKAUDIODELAY", "0", 1);

  std::vector<double> wall, decoder, audio, process, reference;
  for (int i = 0; i < rounds; ++i) {
    const EngineRun run = decodeOnce(file);
    if (!run.ok) {
      std::fprintf(stderr, "the engine did not play %s to its end\n", file.c_str());
      return 1;
    }
    wall.push_back(run.wall);
    decoder.push_back(run.decoder);
    audio.push_back(run.audio);
    process.push_back(run.process);
    const ChildRun mpg123 = runQuietly({"mpg123", "-q", "-t", file});
    if (!mpg123.ok) {
      std::fprintf(stderr, "mpg123 -t failed (is the mpg123 package installed?)\n");
      return 1;
    }
    reference.push_back(mpg123.cpuSeconds);
  }
  std::printf("decoding %s, median of %d rounds\n", file.c_str(), rounds);
  std::printf("  engine: %.2f s wall; CPU %.2f s decoder thread, %.2f s SDL disk thread, %.2f s whole process\n",
              median(wall), median(decoder), median(audio), median(process));
  std::printf("  mpg123 -t: %.2f s CPU\n", median(reference));
  std::printf("RATIO engine decoder CPU / mpg123 -t CPU = %.2f (goal <= 1.2)\n", median(decoder) / median(reference));
  return 0;
}
