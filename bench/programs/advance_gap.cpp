// The join at an auto-advance: two tones in a playlist (a 440 Hz file, then a 660 Hz file), played
// by the window on SDL's disk driver; when the first ends the window starts the next row. The
// driver's file holds what a listener heard: any silence at the join is a gap.
//
//   bench_advance_gap TONE_A TONE_B
#include "support/playing_window.h"
#include "support/timing.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ravnel;
using namespace ravnel::bench;

namespace {

constexpr double kRate = 44100;    // what the engine asks of the device, and the disk driver gives
constexpr float kSilence = 1e-4f;  // below this a sample counts as silent

std::vector<float> leftChannel(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<float> left;
  float frame[2];
  while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) left.push_back(frame[0]);
  return left;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TONE_A TONE_B\n", argv[0]);
    return 2;
  }
  const std::string output =
      std::filesystem::temp_directory_path() / ("ravnel-gap-" + std::to_string(::getpid()) + ".raw");
  useOffscreenByDefault();
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  QApplication app(argc, argv);
  {
    PlayingWindow w({argv[1], argv[2]});
    w.enterOn(0);
    QElapsedTimer timer;
    timer.start();
    while (!(w.engine.fileName() == argv[2] && w.engine.currentPosition() > 1.0)) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      if (timer.elapsed() > 20000) {
        std::fprintf(stderr, "the second row did not play: %s\n", w.engine.statusText().c_str());
        return 1;
      }
    }
  }  // the engine closes the device, and with it the driver's file

  const std::vector<float> left = leftChannel(output);
  std::filesystem::remove(output);
  std::size_t first = 0;
  while (first < left.size() && std::fabs(left[first]) <= kSilence) ++first;
  std::size_t last = left.size();
  while (last > first && std::fabs(left[last - 1]) <= kSilence) --last;
  if (first >= last) {
    std::fprintf(stderr, "nothing audible was written\n");
    return 1;
  }
  // The longest silent run from the first tone's start to the end of what was written.
  std::size_t longest = 0, run = 0, longestAt = first;
  for (std::size_t i = first; i < last; ++i) {
    run = std::fabs(left[i]) <= kSilence ? run + 1 : 0;
    if (run > longest) {
      longest = run;
      longestAt = i + 1 - run;
    }
  }
  // Where the first tone ends: the first half-period clearly shorter than 440 Hz's (54.5 frames).
  std::size_t join = 0, previousCrossing = first;
  for (std::size_t i = first + 1; i < last && !join; ++i) {
    if ((left[i - 1] < 0) == (left[i] < 0)) continue;
    if (i - previousCrossing < 45 && i - first > 1000) join = previousCrossing;
    previousCrossing = i;
  }
  // The first tone is 2 s long and both tones meet at a crest, so within a quarter of a millisecond
  // of the exact join (2 s after the first sound) every sample should be at least half the tones'
  // amplitude (0.5): a frame below 0.2 there is a dropout.
  const std::size_t exactJoin = first + static_cast<std::size_t>(2.0 * kRate);
  std::size_t dropout = 0, silent = 0;
  const std::size_t crest = static_cast<std::size_t>(kRate / 4000);
  for (std::size_t i = exactJoin - crest; i < std::min(last, exactJoin + crest); ++i) {
    dropout += std::fabs(left[i]) < 0.2f;
    silent += std::fabs(left[i]) <= kSilence;
  }
  std::printf("auto-advance from %s to %s on the disk driver\n", argv[1], argv[2]);
  std::printf("  first tone: %.4f s from its first sound to the change of pitch (its file: 2 s)\n",
              (join - first) / kRate);
  std::printf(
      "  longest silent run after the first sound: %zu frames, %.2f ms after the change of pitch"
      " (a lone frame can be a zero crossing of a tone)\n",
      longest, (static_cast<double>(longestAt) - static_cast<double>(join)) / kRate * 1e3);
  std::printf(
      "REPORT gap at the auto-advance = %zu silent frames, %zu frames below 0.2, within 0.25 ms of the "
      "join, 2 s after the first sound (goal 0 and 0)\n",
      silent, dropout);
  return 0;
}
