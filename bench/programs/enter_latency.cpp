// From Enter on a playlist row to the first sample of its file handed to the audio device (the
// engine's audio callback has taken it, so its position has moved), on SDL's disk driver writing
// to /dev/null at the pace of a real device. The first Enter also opens the device; the others
// alternate between two files with the device open.
//
//   bench_enter_latency FILE_A FILE_B [TRIALS]
#include "support/playing_window.h"
#include "support/timing.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace ravnel;
using namespace ravnel::bench;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE_A FILE_B [TRIALS]\n", argv[0]);
    return 2;
  }
  const int trials = argc > 3 ? std::atoi(argv[3]) : 21;
  useOffscreenByDefault();
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  QApplication app(argc, argv);
  PlayingWindow w({argv[1], argv[2]});

  auto settle = [](int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  std::vector<double> warm;
  std::vector<double> openedAt;  // when the engine reported the file open
  double cold = 0.0;
  for (int i = 0; i < trials; ++i) {
    const std::string file = argv[1 + i % 2];
    const double start = nowSeconds();
    w.enterOn(i % 2);
    double opened = 0;
    while (!(w.engine.fileName() == file && w.engine.currentPosition() > 0.0)) {
      QApplication::processEvents();
      if (!opened && w.engine.duration() > 0) opened = nowSeconds() - start;
      if (nowSeconds() - start > 5) {
        std::fprintf(stderr, "no sample after 5 s: %s\n", w.engine.statusText().c_str());
        return 1;
      }
    }
    const double latency = nowSeconds() - start;
    openedAt.push_back(opened);
    if (i == 0)
      cold = latency;
    else
      warm.push_back(latency);
    settle(150);
    w.window->form->Image6_Click();  // stop, so the next Enter starts from rest
    settle(100 + (i * 7) % 23);      // a different phase of the device's period each time
  }
  std::sort(warm.begin(), warm.end());
  std::printf("Enter on a playlist row to the first sample written, %d trials\n", trials);
  std::printf("  first (device opened): %.1f ms\n", cold * 1e3);
  std::printf("  device open: median %.1f ms, max %.1f ms\n", median(warm) * 1e3, warm.back() * 1e3);
  std::printf("  the engine reported the file open after %.1f ms (median)\n", median(openedAt) * 1e3);
  std::printf("REPORT Enter to first sample = %.1f ms median, %.1f ms max (goal < 30 ms)\n", median(warm) * 1e3,
              std::max(cold, warm.back()) * 1e3);
  return 0;
}
