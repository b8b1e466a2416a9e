// CPU while the window plays a file in real time on SDL's dummy driver, against a bare Qt program
// running the same 1 ms timer. Run both at once so they share the machine's state:
//
//   bench_playing_cpu player FILE SECONDS   the window (Form1, the real engine) playing FILE
//   bench_playing_cpu bare SECONDS          a QApplication and a 1 ms precise timer, nothing else
//
// Each prints its CPU time over SECONDS as a share of one core.
#include "platform/audio/audio_engine.h"
#include "support/bench_window.h"
#include "support/thread_cpu.h"
#include "support/timing.h"

#include <QTimer>

#include <cstdio>

using namespace ravnel;
using namespace ravnel::bench;

namespace {

// The share of one core used over `seconds`; `atEnd` runs just before the end (quitting closes the
// window, which stops playback).
double measure(double seconds, const std::function<void()>& atEnd = {}) {
  const double cpu = processCpuSeconds();
  const double start = nowSeconds();
  double share = 0.0;
  QTimer::singleShot(static_cast<int>(seconds * 1000), qApp, [&] {
    share = (processCpuSeconds() - cpu) / (nowSeconds() - start);
    if (atEnd) atEnd();
    QCoreApplication::quit();
  });
  QApplication::exec();
  return share;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!(mode == "player" && argc == 4) && !(mode == "bare" && argc == 3)) {
    std::fprintf(stderr, "usage: %s player FILE SECONDS | bare SECONDS\n", argv[0]);
    return 2;
  }
  useOffscreenByDefault();
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  QApplication app(argc, argv);

  if (mode == "bare") {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    const double share = measure(std::atof(argv[2]));
    std::printf("CPU bare Qt 1 ms timer = %.2f %% of a core (%d ticks)\n", share * 100, ticks);
    return 0;
  }

  AudioEngine engine(
      [](std::function<void()> closure) { QMetaObject::invokeMethod(qApp, std::move(closure), Qt::QueuedConnection); });
  BenchWindow window("/", &engine);
  if (window.form->openFiles({argv[2]}) != 1) {
    std::fprintf(stderr, "cannot play %s\n", argv[2]);
    return 1;
  }
  bool playing = false;
  double position = 0.0;
  const double seconds = std::atof(argv[3]);
  const std::map<int, ThreadCpu> before = threadCpu();
  CpuSplit split;
  const double share = measure(seconds, [&] {
    split = cpuSince(before);
    playing = engine.playState() == MediaPlayer::PlayState::Playing;
    position = engine.currentPosition();
  });
  std::printf("CPU player = %.2f %% of a core (%s at %.1f s)\n", share * 100, playing ? "playing" : "NOT playing",
              position);
  std::printf("  of which: window thread %.2f %%, decoder thread %.2f %%, SDL audio thread %.2f %%\n",
              split.self / seconds * 100, split.others / seconds * 100, split.sdl / seconds * 100);
  return playing ? 0 : 1;
}
