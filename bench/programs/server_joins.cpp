// Short files one after another on a private sound server, counted where they are heard: at the
// null sink's monitor. A playlist of a 2 s 440 Hz tone, COUNT files of a 660 Hz tone of one
// length, and the 440 Hz tone again, played by the window with the real engine; the window's own
// advance at each end starts the next row. Every file starts and ends at a crest of its tone, so
// the whole run is one unbroken wave: from the first tone's last zero crossing to the last
// tone's first there are exactly COUNT x LENGTH x 44100 frames and two quarter periods of 440 Hz
// (50.1 frames). Each frame lost or added at a join moves that span by one.
//
// Each length runs twice: the monitor recorded in 5 ms fragments (the sink then plays with a few
// milliseconds of latency) and in 2 s fragments (the sink renders up to the latency the player's
// stream asks for, 350 ms, ahead of what is heard, as on a desktop).
//
//   bench_server_joins DIR [COUNT]    DIR holds make-audio's files
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
constexpr double kQuarters = 2 * kRate / 440 / 4;  // the two quarter periods of 440 Hz in the span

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

struct Count {
  double span = -1;  // frames from the first tone's last crossing to the last tone's first
  int damaged = 0;   // half periods of the short files' tone that are not one (a join that broke)
  std::size_t longestSilence = 0;
};

// Half periods: 440 Hz about 50 frames, 660 Hz about 33, and where the two meet about 42.
Count count(const std::vector<float>& left, std::size_t from) {
  std::vector<std::size_t> crossings;
  for (std::size_t i = from + 1; i < left.size(); ++i)
    if ((left[i - 1] < 0) != (left[i] < 0) && std::fabs(left[i - 1] - left[i]) > 1e-3f) crossings.push_back(i);
  Count out;
  // Past the first second of the first tone: the monitor misses the start of a new stream.
  std::size_t begin = 0;
  while (begin < crossings.size() && crossings[begin] < crossings.front() + static_cast<std::size_t>(kRate)) ++begin;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const auto half = [&](std::size_t k) { return crossings[k] - crossings[k - 1]; };
  std::size_t first = kNone;
  for (std::size_t k = begin + 1; k < crossings.size() && first == kNone; ++k)
    if (half(k) <= 37) first = k - 1;
  if (first == kNone || first < 1) return out;
  // The short files' half periods run on until the last tone's; a damaged one (too short, or
  // a gap) is counted, not taken for the end, unless the last tone's follow it.
  std::size_t last = first + 1;
  while (last + 2 < crossings.size() && !(half(last + 1) > 37 && half(last + 2) > 46)) ++last;
  if (last + 1 >= crossings.size()) return out;
  // The first short half period begins at the short files' first crossing; the one before it
  // joins it to the first tone's last crossing. Likewise at the end.
  out.span = static_cast<double>(crossings[last + 1] - crossings[first - 1]);
  for (std::size_t k = first + 1; k <= last; ++k) out.damaged += half(k) < 31 || half(k) > 36;
  std::size_t run = 0;
  for (std::size_t i = crossings[first - 1]; i < crossings[last + 1]; ++i) {
    run = std::fabs(left[i]) <= MonitorRecorder::kSilence ? run + 1 : 0;
    out.longestSilence = std::max(out.longestSilence, run);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [COUNT]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path audio = argv[1];
  const int files = argc > 2 ? std::atoi(argv[2]) : 6;
  char dirTemplate[] = "/tmp/ravnel-server-joins-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(dirTemplate);
  int status = 0;
  {
    testing::PulseServer server(dir);
    if (const std::string why = server.start(); !why.empty()) {
      std::fprintf(stderr, "no sound server: %s\n", why.c_str());
      return 1;
    }
    server.pointClientsHere();
    useOffscreenByDefault();
    QApplication app(argc, argv);
    std::printf("on a private PulseAudio null sink, %d short files a run\n", files);
    for (const char* rate : {"44", "48"}) {
      for (const char* length : {"0.1", "0.5", "1", "2"}) {
        // The last tone under a name of its own, so its start is known.
        const std::string lead = (audio / (std::string(rate) == "44" ? "tone-a.mp3" : "tone48-a.mp3")).string();
        const std::string trail = (dir / "trailing.mp3").string();
        std::filesystem::copy_file(lead, trail, std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> rows{lead};
        for (int i = 0; i < files; ++i)
          rows.push_back((audio / ("join" + std::string(rate) + "-" + length + ".mp3")).string());
        rows.push_back(trail);
        for (const double fragment : {0.005, 2.0}) {
          MonitorRecorder monitor(testing::PulseServer::kMonitor, fragment);
          if (!pumpUntil([&] { return monitor.frames() > kRate / 5; }, 10)) {
            std::fprintf(stderr, "the monitor records nothing\n");
            return 1;
          }
          PlayingWindow w(rows);
          const std::size_t from = monitor.frames();
          w.enterOn(0);
          if (!pumpUntil([&] { return w.engine.fileName() == trail && w.engine.currentPosition() > 0.5; }, 60)) {
            std::fprintf(stderr, "the last row did not play: %s\n", w.engine.statusText().c_str());
            return 1;
          }
          w.window->form->Image6_Click();
          pump(fragment + 0.3);
          const Count c = count(monitor.left(), from);
          const double expected = files * std::stod(length) * kRate + kQuarters;
          const double off = c.span < 0 ? 0 : c.span - expected;
          std::printf(
              "REPORT %s kHz, %d files of %s s, monitor in %.0f ms fragments: %.0f frames lost, %.0f added "
              "(span %.0f, %.1f when exact), %d broken half periods, longest silence %zu frames\n",
              std::string(rate) == "44" ? "44.1" : "48", files, length, fragment * 1e3,
              off < -0.5 ? -std::round(off) : 0.0, off > 0.5 ? std::round(off) : 0.0, c.span, expected, c.damaged,
              c.longestSilence);
          if (c.span < 0 || std::fabs(off) > 1.0 || c.damaged) status = 1;
        }
      }
    }
  }
  std::filesystem::remove_all(dir);
  return status;
}
