// The engine playing a file from a share that stops answering (the delay file system, hung): it
// says it waits and plays on from the same place when the share answers, however late; another
// file, Stop and the engine's end do not wait for the share, and the read left stuck there touches
// nothing when it returns.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>

#include "audio_test_support.h"
#include "platform/audio/audio_engine.h"
#include "support/temp_tree.h"
#include "support/test_share.h"

namespace ravnel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using PlayState = MediaPlayer::PlayState;

constexpr const char* kWaiting = "Waiting for long.mp3: its drive is not answering";

int millisecondsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class SharePlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = testing::TestShare::unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(share_.mount());
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", tree_.path("out.raw").c_str(), 1);
    local_ = tree_.path("local.mp3");
    fs::copy_file(std::string(RAVNEL_FIXTURES) + "/steps-300-600-900.mp3", local_);
  }
  void TearDown() override {
    share_.answerAgain();  // an engine that waits on the share would otherwise never go
    engine_.reset();
    queue_.pump();
  }

  // The long file plays from the share; then the share stops answering, and the sound it had
  // given plays out.
  AudioEngine& playUntilTheShareHangs() {
    engine_ = std::make_unique<AudioEngine>(queue_.dispatcher());
    engine_->setFileName(share_.longFile());
    EXPECT_TRUE(queue_.waitUntil([&] { return engine_->currentPosition() > 0.3; })) << engine_->statusText();
    share_.hang();
    return *engine_;
  }
  bool waitForStatus(const std::string& text, std::chrono::milliseconds limit = 10s) {
    return queue_.waitUntil([&] { return engine_->statusText() == text; }, limit);
  }
  bool localPlays() {
    return queue_.waitUntil([&] { return engine_->fileName() == local_ && engine_->currentPosition() > 0.05; }, 10s);
  }

  testing::TestShare share_;
  testing::TempTree tree_{"share-playback"};
  std::string local_;
  testing::WindowQueue queue_;
  std::unique_ptr<AudioEngine> engine_;
};

// A share whose drive sleeps: the sound stops where the reads stopped, the status says the engine
// waits, the time stands, and when the drive answers the file plays on from the same place by
// itself, nothing opened again.
TEST_F(SharePlayback, AStallThatEndsPlaysOnFromWhereTheSoundStopped) {
  engine_ = std::make_unique<AudioEngine>(queue_.dispatcher());
  int opens = 0;
  MediaPlayer::Listener listener;
  listener.openStateChange = [&] { ++opens; };
  engine_->setListener(listener);
  engine_->setFileName(share_.longFile());
  ASSERT_TRUE(queue_.waitUntil([&] { return engine_->currentPosition() > 0.3; })) << engine_->statusText();
  ASSERT_EQ(opens, 1);
  share_.hang(3s);  // answers again by itself: longer than the ring holds and than the patience
  ASSERT_TRUE(waitForStatus(kWaiting)) << engine_->statusText();
  const double stoodAt = engine_->currentPosition();
  // While it waits, the time stands and the engine still plays.
  bool stood = true;
  ASSERT_TRUE(queue_.waitUntil([&] {
    if (engine_->statusText() == kWaiting) stood = stood && engine_->currentPosition() == stoodAt;
    return engine_->statusText() != kWaiting;
  })) << "still waiting after the share answered";
  EXPECT_TRUE(stood) << "the time moved while nothing was heard";
  EXPECT_TRUE(share_.awaitAnswering());
  EXPECT_EQ(engine_->statusText(), "Playing");
  EXPECT_EQ(engine_->playState(), PlayState::Playing);
  // On from where it stood: never back, and the first step after is a small one.
  double first = -1;
  ASSERT_TRUE(queue_.waitUntil([&] {
    const double now = engine_->currentPosition();
    if (first < 0 && now != stoodAt) first = now;
    return now > stoodAt + 0.3;
  })) << engine_->statusText();
  EXPECT_GT(first, stoodAt);
  EXPECT_LT(first, stoodAt + 0.5);
  EXPECT_EQ(opens, 1) << "the file was opened again";
}

// A file whose first read comes late (a disk waking as its row is opened) is waited for and
// plays from its start when the share answers.
TEST_F(SharePlayback, AFileOpenedWhileItsShareSleepsPlaysWhenItAnswers) {
  engine_ = std::make_unique<AudioEngine>(queue_.dispatcher());
  share_.hang();
  engine_->setFileName(share_.longFile());
  ASSERT_TRUE(waitForStatus(kWaiting)) << engine_->statusText();
  EXPECT_EQ(engine_->playState(), PlayState::Playing);
  EXPECT_EQ(engine_->currentPosition(), 0.0);
  share_.answerAgain();
  ASSERT_TRUE(queue_.waitUntil([&] { return engine_->currentPosition() > 0.2; })) << engine_->statusText();
  EXPECT_EQ(engine_->statusText(), "Playing");
}

// What is asked of the engine while its decoder waits on the hung share, and what shows it was
// done without waiting for the share.
class SharePlaybackWhileItHangs;
struct WhileItHangs {
  const char* name;
  std::function<bool(SharePlaybackWhileItHangs&, AudioEngine&)> act;
};
void PrintTo(const WhileItHangs& act, std::ostream* out) { *out << act.name; }

class SharePlaybackWhileItHangs : public SharePlayback, public ::testing::WithParamInterface<WhileItHangs> {
 public:
  using SharePlayback::localPlays;
  using SharePlayback::waitForStatus;
  std::string local() const { return local_; }
  void endEngine() { engine_.reset(); }
  testing::TestShare& share() { return share_; }
};

// The share hangs for good: an act that is done at all did not wait for it. How long it took is
// recorded; the bound is only where the test gives up.
TEST_P(SharePlaybackWhileItHangs, AnswersWithoutTheShare) {
  AudioEngine& engine = playUntilTheShareHangs();
  ASSERT_TRUE(waitForStatus(kWaiting)) << engine.statusText();
  const auto asked = Clock::now();
  ASSERT_TRUE(GetParam().act(*this, engine)) << (engine_ ? engine.statusText() : "");
  const int answered = millisecondsSince(asked);
  RecordProperty("answer_ms", answered);
  std::cout << GetParam().name << ": " << answered << " ms\n";
}

const WhileItHangs kWhileItHangs[] = {
    {"AnotherFile",
     [](SharePlaybackWhileItHangs& test, AudioEngine& engine) {
       engine.setFileName(test.local());
       return test.localPlays();
     }},
    {"StopThenAnotherFile",
     [](SharePlaybackWhileItHangs& test, AudioEngine& engine) {
       engine.stop();
       engine.setCurrentPosition(0.0);  // the window's Stop rewinds too
       engine.setFileName(test.local());
       return test.localPlays();
     }},
    {"TheEngineEnds",
     [](SharePlaybackWhileItHangs& test, AudioEngine&) {
       auto ended = std::async(std::launch::async, [&] { test.endEngine(); });
       if (ended.wait_for(20s) == std::future_status::ready) return true;
       test.share().answerAgain();  // or it would never end
       ended.wait();
       return false;
     }},
};

INSTANTIATE_TEST_SUITE_P(, SharePlaybackWhileItHangs, ::testing::ValuesIn(kWhileItHangs),
                         [](const ::testing::TestParamInfo<WhileItHangs>& info) { return info.param.name; });

// Stop lets the file go and says "Stopped", not that it waits; Play then waits for the share
// again, and plays from the start when it answers.
TEST_F(SharePlayback, StopWhileTheShareHangsStopsAndPlayWaitsForItAgain) {
  AudioEngine& engine = playUntilTheShareHangs();
  ASSERT_TRUE(waitForStatus(kWaiting)) << engine.statusText();
  engine.stop();
  engine.setCurrentPosition(0.0);
  ASSERT_TRUE(waitForStatus("Stopped")) << engine.statusText();
  EXPECT_EQ(engine.currentPosition(), 0.0);
  engine.play();
  ASSERT_TRUE(waitForStatus(kWaiting)) << engine.statusText();
  share_.answerAgain();
  EXPECT_TRUE(queue_.waitUntil([&] { return engine.currentPosition() > 0.2; })) << engine.statusText();
  EXPECT_LT(engine.currentPosition(), 5.0);
}

// A seek while the share hangs shows its place at once and plays from there when it answers.
TEST_F(SharePlayback, ASeekWhileTheShareHangsPlaysFromThereWhenItAnswers) {
  AudioEngine& engine = playUntilTheShareHangs();
  ASSERT_TRUE(waitForStatus(kWaiting)) << engine.statusText();
  engine.setCurrentPosition(30.0);
  EXPECT_DOUBLE_EQ(engine.currentPosition(), 30.0);
  share_.answerAgain();
  ASSERT_TRUE(queue_.waitUntil([&] { return engine.currentPosition() > 30.2; })) << engine.statusText();
  EXPECT_LT(engine.currentPosition(), 35.0);
  EXPECT_EQ(engine.statusText(), "Playing");
  EXPECT_EQ(engine.playState(), PlayState::Playing);
}

}  // namespace
}  // namespace ravnel
