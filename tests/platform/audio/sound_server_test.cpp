// The engine as the sound server's own client, on a private PulseAudio server with a null sink:
// what the sink played is read back from its monitor (parec), and the stream's properties with
// pactl. The monitor's frames are the server's own clock, so "within 50 ms" here is a count of
// frames heard, not a time measured on a busy machine.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "audio_test_support.h"
#include "platform/audio/audio_engine.h"
#include "pulse_server.h"
#include "support/temp_tree.h"

namespace ravnel {
namespace {

namespace fs = std::filesystem;
using testing::PulseServer;
using testing::Sound;
using testing::WindowQueue;
using PlayState = MediaPlayer::PlayState;

constexpr int kRate = Sound::kRate;
constexpr double kHeardTolerance = 0.05;  // seconds: a pause or a seek is heard within this
// The monitor misses the first few milliseconds of a stream that starts: the null sink renders
// ahead, and the part it renders again for the new stream has already gone to the recorder, which
// keeps its time line and drops the new frames there (5-10 ms on a busy machine). A sound card
// plays them.
constexpr double kStartLost = 0.02;  // seconds

std::string fixture(const std::string& name) { return std::string(RAVNEL_FIXTURES) + "/" + name; }
double seconds(std::size_t frames) { return static_cast<double>(frames) / kRate; }

class SoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.root().empty());
    server_ = std::make_unique<PulseServer>(dir_);
    if (const std::string why = server_->start(); !why.empty()) GTEST_SKIP() << "no test sound server: " << why;
    server_->pointClientsHere();
    // The monitor, recorded from before the first sound to the test's end.
    recorder_ = server_->spawnClient({"parec", "--raw", "--format=float32le", "--channels=2", "--rate=44100",
                                      "--latency-msec=10", std::string("--device=") + PulseServer::kMonitor},
                                     recording_.string());
    if (recorder_ <= 0) GTEST_SKIP() << "parec cannot be started";
    ASSERT_TRUE(monitorGrows(0.1)) << "the monitor records nothing";
  }

  void TearDown() override {
    engine_.reset();
    queue_.pump();
    stopRecording();
    server_.reset();
    PulseServer::forgetClients();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
  }

  AudioEngine& start() {
    engine_ = std::make_unique<AudioEngine>(queue_.dispatcher());
    MediaPlayer::Listener listener;
    listener.endOfStream = [this] { ++ends_; };
    engine_->setListener(std::move(listener));
    return *engine_;
  }

  bool waitUntil(const std::function<bool()>& done) { return queue_.waitUntil(done); }
  // Waits until the monitor has recorded `more` seconds past what it had.
  bool monitorGrows(double more) {
    const auto target = testing::fileSize(recording_) + static_cast<std::uintmax_t>(more * kRate) * 8;
    return waitUntil([&] { return testing::fileSize(recording_) >= target; });
  }
  void stopRecording() {
    if (recorder_ <= 0) return;
    ::kill(recorder_, SIGINT);
    ::waitpid(recorder_, nullptr, 0);
    recorder_ = -1;
  }
  Sound heard() const { return Sound::fromDisk(recording_); }

  testing::TempTree tree_{"pa"};
  const fs::path dir_ = tree_.root();
  const fs::path recording_ = dir_ / "monitor.raw";
  std::unique_ptr<PulseServer> server_;
  pid_t recorder_ = -1;
  WindowQueue queue_;
  std::unique_ptr<AudioEngine> engine_;
  int ends_ = 0;
};

TEST_F(SoundServerTest, AFilePlaysWholeOnTheServerAndTheTimeEndsAtItsLength) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("tone-440-stereo-44k-cbr.mp3"));
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1 && engine.playState() == PlayState::Stopped; })) << engine.statusText();
  EXPECT_NEAR(engine.currentPosition(), 1.0, kHeardTolerance);
  ASSERT_TRUE(monitorGrows(1.0));
  const auto sounds = heard().sounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_NEAR(seconds(sounds[0].second - sounds[0].first), 1.0 - kStartLost / 2, kStartLost / 2);
}

// The window's advance from inside its EndOfStream handler, in real time on the server: the next
// file must be in the stream before the server has played the last one out.
TEST_F(SoundServerTest, TheNextFileFollowsTheLastSampleWithoutAGap) {
  AudioEngine& engine = start();
  MediaPlayer::Listener listener;
  listener.endOfStream = [&] {
    if (++ends_ != 1) return;
    engine.setCurrentPosition(0.0);
    engine.setFileName(fixture("tone-440-stereo-44k-cbr.mp3"));
  };
  engine.setListener(std::move(listener));
  engine.setFileName(fixture("tone-440-stereo-44k-cbr.mp3"));
  ASSERT_TRUE(waitUntil([&] { return ends_ == 2 && engine.playState() == PlayState::Stopped; })) << engine.statusText();
  ASSERT_TRUE(monitorGrows(0.2));
  const Sound out = heard();
  const auto sounds = out.sounds(1);
  ASSERT_FALSE(sounds.empty());
  const std::size_t begin = sounds.front().first;
  const std::size_t end = sounds.back().second;
  EXPECT_NEAR(seconds(end - begin), 2.0 - kStartLost / 2, kStartLost / 2);
  EXPECT_LE(out.longestSilence(begin, end), 8u);  // a zero crossing, not a gap
}

// The stream holds more than a second of audio: only a cork (Pause) and a flush (Stop, a seek)
// make the server stop playing what it holds. What the monitor heard is what the window showed.
TEST_F(SoundServerTest, PauseIsHeardAtThePositionShown) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() >= 0.8; })) << engine.statusText();
  engine.pause();
  const double shown = engine.currentPosition();
  ASSERT_TRUE(monitorGrows(0.5));
  EXPECT_EQ(engine.currentPosition(), shown);
  EXPECT_NEAR(seconds(heard().audibleFrames()), shown, kHeardTolerance);
}

TEST_F(SoundServerTest, StopDropsWhatTheServerHolds) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() >= 0.8; })) << engine.statusText();
  const double shown = engine.currentPosition();
  engine.stop();
  engine.setCurrentPosition(0.0);
  ASSERT_TRUE(monitorGrows(0.5));
  EXPECT_NEAR(seconds(heard().audibleFrames()), shown, kHeardTolerance);
  // Play starts it again, from the beginning.
  engine.play();
  ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() >= 0.5; }));
  engine.pause();
  ASSERT_TRUE(monitorGrows(0.3));
  const Sound out = heard();
  const auto sounds = out.sounds();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_NEAR(out.frequency(sounds[1].first + kRate / 20, sounds[1].second), 300, 20);
}

TEST_F(SoundServerTest, ASeekDropsWhatTheServerHoldsAndPlaysFromThere) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() >= 0.5; })) << engine.statusText();
  const double before = engine.currentPosition();
  engine.setCurrentPosition(2.2);
  ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() >= 2.5; }));
  engine.pause();
  const double after = engine.currentPosition();
  ASSERT_TRUE(monitorGrows(0.3));
  const Sound out = heard();
  // The first second's 300 Hz only until the seek, then the last second's 900 Hz.
  const auto sounds = out.sounds(1);
  ASSERT_FALSE(sounds.empty());
  const std::size_t begin = sounds.front().first;
  const std::size_t end = sounds.back().second;
  EXPECT_NEAR(seconds(out.audibleFrames()), before + (after - 2.2), 2 * kHeardTolerance);
  EXPECT_NEAR(out.frequency(end - kRate / 4, end), 900, 20);
  EXPECT_NEAR(out.frequency(begin + kRate / 20, begin + kRate / 4), 300, 20);
}

// What the desktop's mixer shows: the application's name, id and icon, the role, the file's
// title; the player's volume is its own, the stream's stays at 100 %.
TEST_F(SoundServerTest, TheStreamCarriesThePlayersNameIconRoleAndTitleAtFullVolume) {
  AudioEngine& engine = start();
  engine.setVolume(0.5);
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() >= 0.2; })) << engine.statusText();
  const std::string inputs = server_->runClient({"pactl", "list", "sink-inputs"});
  for (const char* line : {"application.name = \"Ravnel Player\"", "application.id = \"io.github.ravnel.Player\"",
                           "application.icon_name = \"io.github.ravnel.Player\"", "media.role = \"music\"",
                           "media.name = \"steps-300-600-900\""})
    EXPECT_NE(inputs.find(line), std::string::npos) << line << " not in:\n" << inputs;
  EXPECT_NE(inputs.find("100%"), std::string::npos) << inputs;
  EXPECT_EQ(inputs.find("50%"), std::string::npos) << inputs;
  // The window tells the track's title once it knows it.
  engine.setMediaName("Steps, three of them");
  EXPECT_TRUE(waitUntil([&] {
    return server_->runClient({"pactl", "list", "sink-inputs"}).find("media.name = \"Steps, three of them\"") !=
           std::string::npos;
  }));
}

// A server that dies and comes back: the time stops where the sound did, and the sound goes on
// from there by itself once the server answers again.
TEST_F(SoundServerTest, AKilledServerThatComesBackPlaysOnByItselfFromWhereTheSoundStopped) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() >= 1.2; })) << engine.statusText();
  stopRecording();
  server_->kill();
  ASSERT_TRUE(waitUntil([&] { return engine.statusText() == AudioEngine::kSoundLostPlaysOn; })) << engine.statusText();
  const double lostAt = engine.currentPosition();
  EXPECT_NEAR(lostAt, 1.2, 0.3);
  ASSERT_EQ(server_->start(), "");
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Playing && engine.statusText() == "Playing"; }))
      << engine.statusText();
  ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > lostAt + 0.3; })) << engine.statusText();
  EXPECT_LT(engine.currentPosition(), lostAt + 1.5);  // on from where it stopped, not from the start
}

}  // namespace
}  // namespace ravnel
