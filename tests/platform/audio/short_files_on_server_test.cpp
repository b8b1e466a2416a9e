// Short files one after another on a private sound server, counted at the sink's monitor. The
// sink renders ahead of what is heard: by a few milliseconds while the monitor is recorded in
// small pieces, by the latency the player's stream asks for (350 ms) while it is recorded in
// large ones, as a desktop's sink does. Whatever the sink has rendered it plays, so the next
// file must be in the stream before the sink gets to the end of the one before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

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

// The engine under ThreadSanitizer runs many times slower than it does for a listener: the
// window's answer to an end then comes later than a sink that renders 350 ms ahead leaves it.
#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool kUnderThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

std::string fixture(const std::string& name) { return std::string(RAVNEL_FIXTURES) + "/" + name; }

struct MonitorCase {
  const char* name;  // the test's name
  int latencyMilliseconds;
};

class ShortFilesOnServer : public ::testing::TestWithParam<MonitorCase> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.root().empty());
    server_ = std::make_unique<PulseServer>(dir_);
    if (const std::string why = server_->start(); !why.empty()) GTEST_SKIP() << "no test sound server: " << why;
    server_->pointClientsHere();
    recorder_ = server_->spawnClient({"parec", "--raw", "--format=float32le", "--channels=2", "--rate=44100",
                                      "--latency-msec=" + std::to_string(GetParam().latencyMilliseconds),
                                      std::string("--device=") + PulseServer::kMonitor},
                                     recording_.string());
    if (recorder_ <= 0) GTEST_SKIP() << "parec cannot be started";
    ASSERT_TRUE(monitorGrows(0.1)) << "the monitor records nothing";
  }
  void TearDown() override {
    engine_.reset();
    queue_.pump();
    if (recorder_ > 0) {
      ::kill(recorder_, SIGINT);
      ::waitpid(recorder_, nullptr, 0);
    }
    server_.reset();
    PulseServer::forgetClients();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
  }
  bool monitorGrows(double more) {
    const auto target = testing::fileSize(recording_) + static_cast<std::uintmax_t>(more * kRate) * 8;
    return queue_.waitUntil([&] { return testing::fileSize(recording_) >= target; });
  }

  testing::TempTree tree_{"shortpa"};
  const fs::path dir_ = tree_.root();
  const fs::path recording_ = dir_ / "monitor.raw";
  std::unique_ptr<PulseServer> server_;
  pid_t recorder_ = -1;
  WindowQueue queue_;
  std::unique_ptr<AudioEngine> engine_;
};

// Half a second of silence first: the monitor misses the start of a new stream (the sink renders
// again, for it, what it had rendered ahead, and the recording has had that stretch), so the
// stream is under way when the first sample that counts comes. The tones are 440 Hz from a crest,
// so the first sample and the last are heard.
TEST_P(ShortFilesOnServer, EverySampleOfARowOfShortFilesIsHeard) {
  if (kUnderThreadSanitizer && GetParam().latencyMilliseconds > 100)
    GTEST_SKIP() << "under ThreadSanitizer the engine is too slow for a sink that renders far ahead";
  const std::vector<std::pair<std::string, std::size_t>> rows{
      {"silence-half-second.mp3", 0}, {"short-44k-44100.mp3", 44100}, {"short-44k-4410.mp3", 4410},
      {"short-44k-1152.mp3", 1152},   {"short-44k-4410.mp3", 4410},   {"short-44k-22050.mp3", 22050},
      {"short-44k-44100.mp3", 44100}, {"short-44k-1.mp3", 1},         {"short-44k-44100.mp3", 44100},
      {"short-44k-88200.mp3", 88200}};
  engine_ = std::make_unique<AudioEngine>(queue_.dispatcher());
  AudioEngine& engine = *engine_;
  std::size_t playing = 0;
  int ends = 0;
  MediaPlayer::Listener listener;
  listener.endOfStream = [&] {  // the window's advance: rewind, then load the next row
    ++ends;
    if (++playing == rows.size()) return;
    engine.setCurrentPosition(0.0);
    engine.setFileName(fixture(rows[playing].first));
  };
  engine.setListener(std::move(listener));
  const std::uintmax_t from = testing::fileSize(recording_) / 8;
  engine.setFileName(fixture(rows[0].first));
  ASSERT_TRUE(queue_.waitUntil([&] {
    return ends == static_cast<int>(rows.size()) && engine.playState() == PlayState::Stopped;
  })) << engine.statusText();
  ASSERT_TRUE(monitorGrows(GetParam().latencyMilliseconds / 1000.0 + 0.3));

  Sound out = Sound::fromDisk(recording_);
  out.left.erase(out.left.begin(), out.left.begin() + static_cast<std::ptrdiff_t>(from));
  const auto sounds = out.sounds(1);
  ASSERT_FALSE(sounds.empty());
  std::size_t expected = 0;
  for (const auto& row : rows) expected += row.second;
  const std::size_t heard = sounds.back().second - sounds.front().first;
  EXPECT_NEAR(static_cast<double>(heard), static_cast<double>(expected), 1.0) << "frames from first to last";
  EXPECT_LE(out.longestSilence(sounds.front().first, sounds.back().second), 2u);  // a zero crossing, not a gap
}

INSTANTIATE_TEST_SUITE_P(Monitors, ShortFilesOnServer,
                         ::testing::Values(MonitorCase{"SinkRendersLittleAhead", 10},
                                           MonitorCase{"SinkRendersFarAhead", 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravnel
