// The engine on the SDL output, played through SDL's disk driver and its real-time audio thread:
// the file the driver wrote is what a listener would have heard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "audio_test_support.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/output/sdl_output.h"
#include "support/temp_tree.h"

namespace ravnel {
namespace {

namespace fs = std::filesystem;
using testing::Sound;
using testing::WindowQueue;
using PlayState = MediaPlayer::PlayState;

constexpr int kRate = Sound::kRate;
constexpr double kTolerance = 0.05;  // seconds

std::string fixture(const std::string& name) { return std::string(RAVNEL_FIXTURES) + "/" + name; }

double seconds(std::size_t frames) { return static_cast<double>(frames) / kRate; }

class SdlOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
  }
  void TearDown() override {
    engine_.reset();
    queue_.pump();
  }

  AudioEngine& start() {
    AudioEngine::Options options;
    engine_ = std::make_unique<AudioEngine>(queue_.dispatcher(), options,
                                            std::make_unique<SdlOutput>(options.deviceBufferFrames));
    MediaPlayer::Listener listener;
    listener.endOfStream = [this] { ++ends_; };
    listener.openStateChange = [this] { ++opens_; };
    engine_->setListener(std::move(listener));
    return *engine_;
  }
  // Destroys the engine, which closes the device and with it the disk file, and reads the file.
  Sound finish() {
    engine_.reset();
    queue_.pump();
    return Sound::fromDisk(output_);
  }
  bool waitUntil(const std::function<bool()>& done) { return queue_.waitUntil(done); }
  // Waits until the device has written `more` seconds past what it had written.
  bool waitForOutput(double more) {
    const auto target = testing::fileSize(output_) + static_cast<std::uintmax_t>(more * kRate) * 8;
    return waitUntil([&] { return testing::fileSize(output_) >= target; });
  }

  testing::TempTree tree_{"sdl"};
  const fs::path output_ = fs::path(tree_.root()) / "out.raw";
  WindowQueue queue_;
  std::unique_ptr<AudioEngine> engine_;
  int ends_ = 0;
  int opens_ = 0;
};

class SdlWholeFile : public SdlOutputTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SdlWholeFile, PlaysEveryFrameOnceAndTheTimeFollowsIt) {
  AudioEngine& engine = start();
  engine.setFileName(fixture(GetParam()));
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1 && engine.playState() == PlayState::Stopped; }));
  EXPECT_NEAR(engine.currentPosition(), 1.0, kTolerance);
  const Sound out = finish();
  const auto sounds = out.sounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_NEAR(seconds(sounds[0].second - sounds[0].first), 1.0, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Formats, SdlWholeFile,
                         ::testing::Values("tone-440-stereo-44k-cbr.mp3", "tone-1000-mono-48k-vbr.mp3"),
                         [](const auto& info) {
                           return std::string(info.param).find("48k") != std::string::npos ? "Resampled"
                                                                                           : "AtTheDevicesRate";
                         });

TEST_F(SdlOutputTest, PauseWritesSilenceKeepsThePositionAndResumesWhereItWas) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() >= 0.5; }));
  engine.pause();
  const double paused = engine.currentPosition();
  ASSERT_TRUE(waitForOutput(0.4));
  EXPECT_EQ(engine.currentPosition(), paused);
  engine.play();
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1 && engine.playState() == PlayState::Stopped; }));

  const Sound out = finish();
  const auto sounds = out.sounds();
  ASSERT_EQ(sounds.size(), 2u);  // before and after the pause
  EXPECT_GE(seconds(sounds[1].first - sounds[0].second), 0.35);
  EXPECT_NEAR(seconds(sounds[0].second - sounds[0].first), paused, kTolerance);
  EXPECT_NEAR(seconds(out.audibleFrames()), 3.0, kTolerance);  // nothing lost, nothing twice
}

struct DeviceCase {
  const char* name;
  const char* driver;
  bool goodFile;
};

class SdlNoDevice : public SdlOutputTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(SdlNoDevice, ReportsItAndTheNextPlayTriesAgain) {
  ::setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
  if (!GetParam().goodFile)
    ::setenv("SDL_DISKAUDIOFILE", (fs::path(tree_.root()) / "no-such-folder" / "out.raw").c_str(), 1);
  AudioEngine& engine = start();
  engine.setFileName(fixture("tone-440-stereo-44k-cbr.mp3"));
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  EXPECT_EQ(engine.statusText().rfind("Cannot play tone-440-stereo-44k-cbr.mp3: no audio output (", 0), 0u)
      << engine.statusText();
  EXPECT_EQ(opens_, 1);  // the file itself is fine
  EXPECT_EQ(ends_, 0);

  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
  engine.play();
  EXPECT_EQ(engine.statusText(), "Playing");
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1 && engine.playState() == PlayState::Stopped; }));
  const Sound out = finish();
  EXPECT_NEAR(seconds(out.audibleFrames()), 1.0, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Outputs, SdlNoDevice,
                         ::testing::Values(DeviceCase{"UnknownDriver", "no-such-driver", true},
                                           DeviceCase{"DeviceWillNotOpen", "disk", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravnel
