// Files of every length from one sample to two seconds, each started by the window's advance at
// the end of the one before: every sample of every file is heard once, in order, with nothing
// between. On the fake output what it took is what a listener heard, frame for frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio_test_support.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/mp3_decoder.h"
#include "platform/audio/output/fake_output.h"

namespace ravnel {
namespace {

using testing::Sound;
using testing::WindowQueue;
using PlayState = MediaPlayer::PlayState;

std::string fixture(const std::string& name) { return std::string(RAVNEL_FIXTURES) + "/" + name; }

// The left channel of a whole file as the decoder gives it, at the file's own rate.
std::vector<float> decoded(const std::string& path) {
  Mp3Decoder decoder;
  EXPECT_EQ(decoder.open(path), "") << path;
  std::vector<float> frames;
  for (;;) {
    const Mp3Decoder::Result result = decoder.read(frames, 4096);
    if (result == Mp3Decoder::Result::Done || result == Mp3Decoder::Result::Failed) break;
  }
  std::vector<float> left;
  for (std::size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
  return left;
}

struct ShortCase {
  const char* name;  // the test's name
  int deviceRate;
  std::vector<std::string> files;
  bool resampled;  // some files at another rate than the device's: counted, not compared
};

class ShortFilesInARow : public ::testing::TestWithParam<ShortCase> {
 protected:
  void TearDown() override {
    engine_.reset();
    queue_.pump();
  }
  WindowQueue queue_;
  std::unique_ptr<AudioEngine> engine_;
};

TEST_P(ShortFilesInARow, EverySampleOfEveryFileIsHeardOnceInOrder) {
  const ShortCase& run = GetParam();
  AudioEngine::Options options;
  options.deviceRate = run.deviceRate;
  auto made = std::make_unique<FakeOutput>(run.deviceRate);
  FakeOutput& output = *made;
  engine_ = std::make_unique<AudioEngine>(queue_.dispatcher(), options, std::move(made));
  AudioEngine& engine = *engine_;
  std::size_t playing = 0;
  int ends = 0;
  MediaPlayer::Listener listener;
  listener.endOfStream = [&] {  // the window's advance: rewind, then load the next row
    ++ends;
    if (++playing == run.files.size()) return;
    engine.setCurrentPosition(0.0);
    engine.setFileName(fixture(run.files[playing]));
  };
  engine.setListener(std::move(listener));
  engine.setFileName(fixture(run.files[0]));
  ASSERT_TRUE(queue_.waitUntil([&] {
    while (output.play(256) > 0) queue_.pump();
    return ends == static_cast<int>(run.files.size()) && engine.playState() == PlayState::Stopped;
  })) << ends
      << " of " << run.files.size() << " files ended: " << engine.statusText();

  const std::vector<float> heard = output.heard();
  if (!run.resampled) {
    std::vector<float> expected;
    for (const std::string& file : run.files) {
      const std::vector<float> one = decoded(fixture(file));
      // The fixture's name says how many samples it holds.
      EXPECT_EQ(one.size(), std::stoul(file.substr(file.rfind('-') + 1))) << file;
      expected.insert(expected.end(), one.begin(), one.end());
    }
    ASSERT_EQ(heard.size(), expected.size()) << "frames heard, against the files' own";
    const auto differs = std::mismatch(heard.begin(), heard.end(), expected.begin());
    EXPECT_TRUE(differs.first == heard.end()) << "first different frame: " << (differs.first - heard.begin());
    return;
  }
  // Through the resampler: as many frames as the files hold at the device's rate, give or take
  // the resampler's rounding at each change of format, and no gap between them.
  double expected = 0.0;
  std::size_t changes = 0;
  int before = 0;
  for (const std::string& file : run.files) {
    Mp3Decoder decoder;
    ASSERT_EQ(decoder.open(fixture(file)), "");
    const double frames = static_cast<double>(decoded(fixture(file)).size());
    expected += frames * run.deviceRate / decoder.rate();
    changes += before != 0 && before != decoder.rate();
    before = decoder.rate();
  }
  EXPECT_NEAR(static_cast<double>(heard.size()), expected, 2.0 + 2.0 * static_cast<double>(changes));
  const Sound out{heard};
  const auto sounds = out.sounds(1);
  ASSERT_FALSE(sounds.empty());
  EXPECT_LE(out.longestSilence(sounds.front().first, sounds.back().second), 8u);  // a zero crossing, not a gap
}

std::vector<std::string> shortFiles(const char* rate, std::vector<int> lengths) {
  std::vector<std::string> files;
  for (const int samples : lengths)
    files.push_back(std::string("short-") + rate + "-" + std::to_string(samples) + ".mp3");
  return files;
}

// Every length, each after a long one and after a short one, the one-sample file three times in a row.
const std::vector<int> k44{88200, 1, 4410, 1, 1, 1, 1152, 22050, 44100, 4410, 1152, 88200, 22050, 1};
const std::vector<int> k48{96000, 1, 4800, 1, 1, 1, 1152, 24000, 48000, 4800, 1152, 96000, 24000, 1};

std::vector<std::string> mixed() {
  std::vector<std::string> files;
  const std::vector<std::string> a = shortFiles("44k", k44), b = shortFiles("48k", k48);
  for (std::size_t i = 0; i < a.size(); ++i) files.push_back(i % 2 ? b[i] : a[i]);
  return files;
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortFilesInARow,
                         ::testing::Values(ShortCase{"At44kHz", 44100, shortFiles("44k", k44), false},
                                           ShortCase{"At48kHz", 48000, shortFiles("48k", k48), false},
                                           ShortCase{"At48kHzOnA44kHzOutput", 44100, shortFiles("48k", k48), true},
                                           ShortCase{"BothRatesInTurn", 44100, mixed(), true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravnel
