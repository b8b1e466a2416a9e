// The engine playing a file from a share that stops answering (the delay file system, hung): it
// says so within a few seconds and stops; another file, Stop and the engine's end do not wait for
// the share, and the read left stuck there touches nothing when it returns.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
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

constexpr const char* kStalled = "Cannot play long.mp3: the file has stopped answering";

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
    hungAt_ = Clock::now();
    return *engine_;
  }
  // The time stands: what the decoder had read has played, and it waits on the share.
  bool untilTheTimeStands() {
    double last = -1;
    auto movedAt = Clock::now();
    return queue_.waitUntil(
        [&] {
          if (const double now = engine_->currentPosition(); now != last) {
            last = now;
            movedAt = Clock::now();
          }
          return Clock::now() - movedAt > 150ms;
        },
        10s);
  }
  bool waitForStatus(const std::string& text, std::chrono::milliseconds limit = 10s) {
    return queue_.waitUntil([&] { return engine_->statusText() == text; }, limit);
  }
  bool localPlays() {
    return queue_.waitUntil([&] { return engine_->fileName() == local_ && engine_->currentPosition() > 0.05; }, 5s);
  }

  testing::TestShare share_;
  testing::TempTree tree_{"share-playback"};
  std::string local_;
  testing::WindowQueue queue_;
  std::unique_ptr<AudioEngine> engine_;
  Clock::time_point hungAt_;
};

TEST_F(SharePlayback, AFileWhoseShareStopsAnsweringIsReportedAndPlayTriesItAgain) {
  AudioEngine& engine = playUntilTheShareHangs();
  ASSERT_TRUE(waitForStatus(kStalled)) << engine.statusText();
  const int toMessage = millisecondsSince(hungAt_);
  RecordProperty("hang_to_message_ms", toMessage);
  std::cout << "said so " << toMessage << " ms after the share hung\n";
  EXPECT_EQ(engine.playState(), PlayState::Stopped);

  // While it still hangs, Play waits on the share no longer than the first time did.
  engine.play();
  ASSERT_TRUE(queue_.waitUntil([&] { return engine.playState() == PlayState::Playing; }));
  ASSERT_TRUE(waitForStatus(kStalled)) << engine.statusText();

  share_.answerAgain();
  engine.play();
  EXPECT_TRUE(queue_.waitUntil([&] { return engine.currentPosition() > 0.2; })) << engine.statusText();
  EXPECT_EQ(engine.statusText(), "Playing");
}

// What is asked of the engine while its decoder waits on the hung share, and what shows it was
// done without waiting for the share.
class SharePlaybackWhileItHangs;
struct WhileItHangs {
  const char* name;
  std::function<bool(SharePlaybackWhileItHangs&, AudioEngine&)> act;
};

class SharePlaybackWhileItHangs : public SharePlayback, public ::testing::WithParamInterface<WhileItHangs> {
 public:
  using SharePlayback::localPlays;
  using SharePlayback::waitForStatus;
  std::string local() const { return local_; }
  void endEngine() { engine_.reset(); }
  testing::TestShare& share() { return share_; }
};

TEST_P(SharePlaybackWhileItHangs, AnswersAtOnce) {
  AudioEngine& engine = playUntilTheShareHangs();
  ASSERT_TRUE(untilTheTimeStands());
  ASSERT_NE(engine.statusText(), kStalled) << "too late: the decoder has already given up on its own";
  const auto asked = Clock::now();
  ASSERT_TRUE(GetParam().act(*this, engine)) << (engine_ ? engine.statusText() : "");
  const int answered = millisecondsSince(asked);
  RecordProperty("answer_ms", answered);
  std::cout << GetParam().name << ": " << answered << " ms\n";
  // Well under the 2 s a read may wait for the share before the decoder gives up on its own.
  EXPECT_LT(answered, 1000);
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
       if (ended.wait_for(10s) == std::future_status::ready) return true;
       test.share().answerAgain();  // or it would never end
       ended.wait();
       return false;
     }},
};

INSTANTIATE_TEST_SUITE_P(, SharePlaybackWhileItHangs, ::testing::ValuesIn(kWhileItHangs),
                         [](const ::testing::TestParamInfo<WhileItHangs>& info) { return info.param.name; });

// Stop lets the file go without a word about the share; Play then tries it again, and says it has
// stopped answering.
TEST_F(SharePlayback, StopWhileTheShareHangsSaysNothingAndPlayThenSaysItHasStoppedAnswering) {
  AudioEngine& engine = playUntilTheShareHangs();
  ASSERT_TRUE(untilTheTimeStands());
  engine.stop();
  engine.setCurrentPosition(0.0);
  EXPECT_FALSE(waitForStatus(kStalled, 3s)) << "Stop was answered with the share's trouble";
  EXPECT_EQ(engine.statusText(), "Stopped");
  engine.play();
  EXPECT_TRUE(waitForStatus(kStalled)) << engine.statusText();
}

// A seek needs the share: it waits for it no longer than playing does, and then says so.
TEST_F(SharePlayback, ASeekWhileTheShareHangsEndsInTheSameMessage) {
  AudioEngine& engine = playUntilTheShareHangs();
  ASSERT_TRUE(untilTheTimeStands());
  engine.setCurrentPosition(30.0);
  EXPECT_TRUE(waitForStatus(kStalled)) << engine.statusText();
  EXPECT_EQ(engine.playState(), PlayState::Stopped);
}

}  // namespace
}  // namespace ravnel
