// Sound on a private PulseAudio server, measured where it is heard: at the null sink's monitor,
// each frame with the time the sink played it (support/monitor_recorder.h). The window with the
// real engine on the sound server's stream:
//   - Enter on a playlist row (from rest) to the first sample heard, TRIALS times;
//   - Pause (the button) to the last sample heard, TRIALS times, each after a second of playing;
//   - the time the engine shows (what Label5, the seek bar and MPRIS Position read) against the
//     time heard: a click track (a click every 0.5 s from 0.24 s), each click's sound against the
//     position shown at that moment;
//   - the join at an auto-advance from a 440 Hz tone to a 660 Hz one (both meet at a crest), at
//     44.1 kHz and at 48 kHz: the frames from the first tone's last zero crossing to the second's
//     first, against the 41.8 a sample-exact join has there.
//
//   bench_server_latency TONE_A TONE_B TONE48_A TONE48_B CLICKS [TRIALS]
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/pulse_server.h"
#include "support/monitor_recorder.h"
#include "support/playing_window.h"
#include "support/timing.h"

using namespace ravnel;
using namespace ravnel::bench;

namespace {

constexpr double kRate = MonitorRecorder::kRate;

void pump(double seconds) {
  const double end = nowSeconds() + seconds;
  while (nowSeconds() < end) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool pumpUntil(const std::function<bool()>& done, double limit) {
  const double end = nowSeconds() + limit;
  while (!done()) {
    if (nowSeconds() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  return true;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

double maxOf(const std::vector<double>& values) {
  double m = values.empty() ? 0 : values[0];
  for (double v : values) m = std::max(m, v);
  return m;
}

// Frames from the last zero crossing of the 440 Hz tone to the first of the 660 Hz one, found
// after frame `from`; negative when there is no change of pitch.
double joinSpan(const std::vector<float>& left, std::size_t from, std::size_t& longestSilence) {
  std::size_t first = from;
  while (first < left.size() && std::fabs(left[first]) <= MonitorRecorder::kSilence) ++first;
  std::size_t previous = first, before = 0;
  longestSilence = 0;
  std::size_t run = 0;
  for (std::size_t i = first + 1; i < left.size(); ++i) {
    run = std::fabs(left[i]) <= MonitorRecorder::kSilence ? run + 1 : 0;
    if (run > longestSilence && i - first < static_cast<std::size_t>(3 * kRate)) longestSilence = run;
    if ((left[i - 1] < 0) == (left[i] < 0)) continue;
    // A half-period of 660 Hz is 33 frames, of 440 Hz 50: the first short one is the second tone's.
    if (before && i - previous < 42 && i - first > 1000) return static_cast<double>(previous - before);
    before = previous;
    previous = i;
  }
  return -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s TONE_A TONE_B TONE48_A TONE48_B CLICKS [TRIALS]\n", argv[0]);
    return 2;
  }
  const int trials = argc > 6 ? std::atoi(argv[6]) : 21;
  char dirTemplate[] = "/tmp/ravnel-server-latency-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(dirTemplate);
  int status = 0;
  {
    testing::PulseServer server(dir);
    if (const std::string why = server.start(); !why.empty()) {
      std::fprintf(stderr, "no sound server: %s\n", why.c_str());
      return 1;
    }
    server.pointClientsHere();
    MonitorRecorder monitor(testing::PulseServer::kMonitor);
    useOffscreenByDefault();
    QApplication app(argc, argv);
    PlayingWindow w({argv[1], argv[2], argv[5], argv[3], argv[4]});
    Form1& form = *w.window->form;
    if (!pumpUntil([&] { return monitor.frames() > kRate / 5; }, 10)) {
      std::fprintf(stderr, "the monitor records nothing\n");
      return 1;
    }
    std::printf("on a private PulseAudio null sink, %d trials each (load average %s)\n", trials, loadAverage().c_str());

    // Enter from rest to the first sample heard.
    std::vector<double> enter;
    for (int i = 0; i < trials; ++i) {
      form.Image6_Click();
      pump(0.4 + (i * 7 % 23) / 1000.0);
      const double start = nowSeconds();
      w.enterOn(i % 2);
      std::size_t frame = std::string::npos;
      if (!pumpUntil([&] { return (frame = monitor.firstSoundAfter(start)) != std::string::npos; }, 5)) {
        std::fprintf(stderr, "no sound after Enter: %s\n", w.engine.statusText().c_str());
        return 1;
      }
      enter.push_back(monitor.timeOf(frame) - start);
      pump(0.2);
    }

    // Pause after a second of playing to the last sample heard.
    std::vector<double> pause;
    for (int i = 0; i < trials; ++i) {
      form.Image6_Click();
      pump(0.2);
      w.enterOn(i % 2);
      pumpUntil([&] { return w.engine.currentPosition() >= 1.0 + (i * 7 % 23) / 1000.0; }, 5);
      const double start = nowSeconds();
      form.Image3_Click();
      pump(0.5);
      const std::size_t frame = monitor.lastSoundBefore(start, 0.3);
      if (frame == std::string::npos) {
        std::fprintf(stderr, "no silence after Pause\n");
        return 1;
      }
      pause.push_back(monitor.timeOf(frame) - start);
    }

    // The time shown against the time heard, on the click track.
    form.Image6_Click();
    pump(0.3);
    const std::size_t recordedBefore = monitor.frames();
    std::vector<std::pair<double, double>> shown;  // (time, position)
    w.enterOn(2);
    const double clicksEnd = nowSeconds() + 4.8;
    while (nowSeconds() < clicksEnd) {
      QApplication::processEvents(QEventLoop::AllEvents, 1);
      shown.emplace_back(nowSeconds(), w.engine.currentPosition());
    }
    form.Image6_Click();
    pump(0.3);
    std::vector<double> ahead;  // shown - heard, seconds
    {
      const std::vector<float> left = monitor.left();
      std::size_t silent = static_cast<std::size_t>(kRate);
      for (std::size_t i = recordedBefore; i < left.size(); ++i) {
        if (std::fabs(left[i]) <= MonitorRecorder::kSilence) {
          ++silent;
          continue;
        }
        if (silent > kRate / 10) {
          const double heardAt = monitor.timeOf(i);
          for (std::size_t k = 1; k < shown.size(); ++k) {
            if (shown[k].first < heardAt) continue;
            const double position = shown[k - 1].second;
            if (position <= 0.0) break;
            const double click = 0.24 + 0.5 * std::round((position - 0.24) / 0.5);
            ahead.push_back(position - click);
            break;
          }
        }
        silent = 0;
      }
    }

    // The join at an auto-advance.
    std::vector<std::string> joins;
    for (const int row : {0, 3}) {
      form.Image6_Click();
      pump(0.3);
      const std::size_t from = monitor.frames();
      w.enterOn(row);
      const std::string second = argv[row == 0 ? 2 : 4];
      if (!pumpUntil([&] { return w.engine.fileName() == second && w.engine.currentPosition() > 1.0; }, 20)) {
        std::fprintf(stderr, "the second row did not play: %s\n", w.engine.statusText().c_str());
        return 1;
      }
      form.Image6_Click();
      pump(0.3);
      std::size_t longest = 0;
      const double span = joinSpan(monitor.left(), from, longest);
      char line[200];
      std::snprintf(line, sizeof line,
                    "%s kHz: %.0f frames from the last crossing to the first (41.8 when exact), "
                    "longest silent run %zu",
                    row == 0 ? "44.1" : "48", span, longest);
      joins.push_back(line);
    }

    std::vector<double> aheadAbs;
    for (double a : ahead) aheadAbs.push_back(std::fabs(a));
    std::printf("REPORT Enter to the first sample heard = %.1f ms median, %.1f ms max (goal <= 30 ms)\n",
                median(enter) * 1e3, maxOf(enter) * 1e3);
    std::printf("REPORT Pause to the last sample heard = %.1f ms median, %.1f ms max (goal <= 50 ms)\n",
                median(pause) * 1e3, maxOf(pause) * 1e3);
    std::printf(
        "REPORT time shown less time heard = %.1f ms median, %.1f ms median |x|, %.1f ms max |x| over "
        "%zu clicks (goal within 50 ms)\n",
        median(ahead) * 1e3, median(aheadAbs) * 1e3, maxOf(aheadAbs) * 1e3, ahead.size());
    for (const std::string& join : joins) std::printf("REPORT join at the auto-advance, %s\n", join.c_str());
  }
  std::filesystem::remove_all(dir);
  return status;
}
