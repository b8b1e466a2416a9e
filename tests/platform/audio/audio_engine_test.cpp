// The engine on the fake output, which plays only when the test says so: what it took is exactly
// what a listener would have heard, and no test depends on a real-time audio thread.
#include "platform/audio/audio_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <random>
#include <thread>

#include "audio_test_support.h"
#include "platform/audio/output/fake_output.h"
#include "support/temp_tree.h"

namespace ravnel {
namespace {

namespace fs = std::filesystem;
using testing::Sound;
using testing::WindowQueue;
using PlayState = MediaPlayer::PlayState;
using Health = AudioOutput::Health;

constexpr int kRate = Sound::kRate;
constexpr double kTolerance = 0.05;     // seconds
constexpr std::size_t kChunk = 512;     // frames the fake output takes at a time
constexpr double kFrame = 1.0 / kRate;  // seconds

std::string fixture(const std::string& name) { return std::string(RAVNEL_FIXTURES) + "/" + name; }

double seconds(std::size_t frames) { return static_cast<double>(frames) / kRate; }

class AudioEngineTest : public ::testing::Test {
 protected:
  void TearDown() override {
    engine_.reset();
    queue_.pump();
  }

  AudioEngine& start(AudioEngine::Options options = {}) {
    auto output = std::make_unique<FakeOutput>(kRate);
    output_ = output.get();
    engine_ = std::make_unique<AudioEngine>(queue_.dispatcher(), options, std::move(output));
    MediaPlayer::Listener listener;
    listener.endOfStream = [this] {
      ++ends_;
      if (onEnd_) onEnd_();
    };
    listener.openStateChange = [this] { ++opens_; };
    listener.playStateChange = [this] { ++playStates_; };
    listener.openFailed = [this] {
      EXPECT_EQ(opens_, openFailures_ + 1) << "told after the open state changed";
      ++openFailures_;
    };
    engine_->setListener(std::move(listener));
    statusSubscription_ = engine_->subscribeStatus([this] { statuses_.push_back(engine_->statusText()); });
    return *engine_;
  }

  bool waitUntil(const std::function<bool()>& done) { return queue_.waitUntil(done); }
  // The output plays on, a few frames at a time, the window's queue run between, until `done`.
  bool playUntil(const std::function<bool()>& done) {
    return queue_.waitUntil([&] {
      if (done()) return true;
      while (output_->play(kChunk) > 0) {
        queue_.pump();
        if (done()) return true;
      }
      return false;
    });
  }
  // The output plays exactly `more` seconds (as frames), waiting for the decoder where it must.
  bool play(double more) {
    std::size_t left = static_cast<std::size_t>(std::lround(more * kRate));
    return queue_.waitUntil([&] {
      while (left > 0) {
        const std::size_t got = output_->play(std::min(left, kChunk));
        if (got == 0) return false;
        left -= got;
        queue_.pump();
      }
      return true;
    });
  }
  Sound heard() const { return Sound{output_->heard()}; }

  testing::TempTree tree_{"engine"};
  const fs::path dir_ = tree_.root();
  WindowQueue queue_;  // outlives the engine, as the window outlives its player
  std::unique_ptr<AudioEngine> engine_;
  FakeOutput* output_ = nullptr;  // owned by the engine
  std::function<void()> onEnd_;
  int ends_ = 0;
  int opens_ = 0;
  int playStates_ = 0;
  int openFailures_ = 0;  // the file given could not be opened: the playlist passes over it
  std::vector<std::string> statuses_;
  Subscription statusSubscription_;
};

std::string stemName(const char* file) {
  std::string name = fs::path(file).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// --- Whole files -----------------------------------------------------------------------------

struct ToneCase {
  const char* file;
  double frequency;
  double lengthTolerance = 0.005;  // seconds; more only where the file carries no gapless info
};

class WholeFile : public AudioEngineTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(WholeFile, PlaysEveryFrameOnceAtItsPitchThenReportsTheEnd) {
  AudioEngine& engine = start();
  EXPECT_EQ(engine.fileName(), "");
  engine.setFileName(fixture(GetParam().file));
  EXPECT_EQ(engine.fileName(), fixture(GetParam().file));
  ASSERT_TRUE(waitUntil([&] { return opens_ == 1; }));
  EXPECT_EQ(engine.statusText(), "Playing");
  EXPECT_NEAR(engine.duration(), 1.0, kTolerance);
  ASSERT_TRUE(playUntil([&] { return ends_ == 1; }));
  ASSERT_TRUE(playUntil([&] { return engine.playState() == PlayState::Stopped; }));
  EXPECT_EQ(engine.statusText(), "Stopped");
  EXPECT_NEAR(engine.currentPosition(), seconds(heard().left.size()), kFrame);  // the time is what was heard

  const Sound out = heard();
  const auto sounds = out.sounds();
  ASSERT_EQ(sounds.size(), 1u);
  // Every frame, within a few milliseconds: no encoder delay or padding left in, no resampler
  // tail lost.
  EXPECT_NEAR(seconds(sounds[0].second - sounds[0].first), 1.0, GetParam().lengthTolerance);
  EXPECT_NEAR(out.frequency(sounds[0].first, sounds[0].second), GetParam().frequency, GetParam().frequency * 0.02);
  EXPECT_EQ(ends_, 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, WholeFile,
                         ::testing::Values(ToneCase{"tone-440-stereo-44k-cbr.mp3", 440},  // resampled, LAME info
                                           ToneCase{"tone-1000-mono-48k-vbr.mp3", 1000},  // Xing, mono to stereo
                                           ToneCase{"tone-440-mono-22k-mpeg2.mp3", 440},  // MPEG-2
                                           ToneCase{"tone-440-mono-8k-mpeg25.mp3", 440},  // MPEG-2.5
                                           ToneCase{"tone-440-stereo-44k-layer2.mp3", 440, 0.03},  // layer II
                                           ToneCase{"tagged.mp3", 440}),  // ID3v2, APEv2, ID3v1
                         [](const auto& info) { return stemName(info.param.file); });

// --- Transport -------------------------------------------------------------------------------

TEST_F(AudioEngineTest, PausePausesTheOutputKeepsThePositionAndResumesWhereItWas) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(play(0.5));
  engine.pause();
  EXPECT_EQ(engine.playState(), PlayState::Paused);
  EXPECT_FALSE(output_->playing());
  const double paused = engine.currentPosition();
  EXPECT_NEAR(paused, 0.5, kFrame);
  EXPECT_EQ(output_->play(kRate / 2), 0u);  // a paused output takes nothing
  EXPECT_EQ(engine.currentPosition(), paused);
  EXPECT_EQ(engine.statusText(), "Paused");

  engine.play();
  EXPECT_TRUE(output_->playing());
  ASSERT_TRUE(playUntil([&] { return ends_ == 1 && engine.playState() == PlayState::Stopped; }));

  const Sound out = heard();
  EXPECT_EQ(out.sounds().size(), 1u);                          // on from where it paused, nothing between
  EXPECT_NEAR(seconds(out.audibleFrames()), 3.0, kTolerance);  // nothing lost, nothing twice
  const std::size_t at = static_cast<std::size_t>(paused * kRate);
  EXPECT_NEAR(out.frequency(at - kRate / 4, at + kRate / 4), 300, 20);  // the pause lies in the first second
  EXPECT_NEAR(out.frequency(out.left.size() - kRate / 2, out.left.size()), 900, 20);
}

TEST_F(AudioEngineTest, PositionIsWhatTheOutputHasPlayed) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  for (const double at : {0.2, 0.7, 1.2}) {
    ASSERT_TRUE(play(at - engine.currentPosition()));
    EXPECT_NEAR(engine.currentPosition(), at, kFrame);
    EXPECT_NEAR(engine.currentPosition(), seconds(heard().left.size()), kFrame);
  }
}

TEST_F(AudioEngineTest, StopSilencesAndPlayStartsAgainFromTheBeginning) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(play(1.3));  // into the 600 Hz second
  engine.stop();
  engine.setCurrentPosition(0.0);  // as the stop button does
  EXPECT_EQ(engine.playState(), PlayState::Stopped);
  EXPECT_EQ(engine.currentPosition(), 0.0);
  EXPECT_EQ(output_->play(kRate / 2), 0u);
  EXPECT_EQ(engine.currentPosition(), 0.0);
  engine.play();
  ASSERT_TRUE(play(0.5));
  EXPECT_NEAR(engine.currentPosition(), 0.5, kFrame);

  const Sound out = heard();
  const std::size_t stoppedAt = static_cast<std::size_t>(1.3 * kRate);
  ASSERT_EQ(out.left.size(), stoppedAt + kRate / 2);
  EXPECT_NEAR(out.frequency(stoppedAt - kRate / 5, stoppedAt), 600, 20);
  // (The encoder's first few milliseconds are not yet the clean tone.)
  EXPECT_NEAR(out.frequency(stoppedAt + kRate / 20, stoppedAt + kRate / 2), 300, 20);
}

TEST_F(AudioEngineTest, SeekPlaysFromTheRequestedSecond) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(play(0.5));
  engine.pause();
  engine.setCurrentPosition(2.2);
  EXPECT_DOUBLE_EQ(engine.currentPosition(), 2.2);
  EXPECT_EQ(output_->play(kRate / 5), 0u);
  EXPECT_NEAR(engine.currentPosition(), 2.2, 0.001);  // paused: nothing played since
  engine.play();
  ASSERT_TRUE(play(0.4));
  EXPECT_NEAR(engine.currentPosition(), 2.6, 0.001);

  const Sound out = heard();
  ASSERT_EQ(out.left.size(), static_cast<std::size_t>(0.9 * kRate));
  EXPECT_NEAR(out.frequency(kRate / 2, out.left.size()), 900, 20);
}

// A low bit rate spreads a frame's data over the frames before it: decoded from just before the
// target, the first tens of milliseconds after a seek would be silent.
TEST_F(AudioEngineTest, ASeekInALowBitRateFileSoundsAtOnce) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("tone-1000-mono-48k-vbr.mp3"));
  ASSERT_TRUE(play(0.1));
  for (const double at : {0.2, 0.5, 0.6}) {
    engine.setCurrentPosition(at);
    const std::size_t from = heard().left.size();
    ASSERT_TRUE(play(0.1));
    const std::vector<float> all = heard().left;
    const Sound out{std::vector<float>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end())};
    EXPECT_GE(out.audibleFrames(), out.left.size() * 99 / 100) << "after a seek to " << at;  // a zero crossing or so
  }
}

TEST_F(AudioEngineTest, SeekPastTheEndEndsTheFile) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitUntil([&] { return opens_ == 1; }));
  engine.setCurrentPosition(100.0);
  ASSERT_TRUE(playUntil([&] { return ends_ == 1; }));
}

TEST_F(AudioEngineTest, VolumeScalesTheOutput) {
  AudioEngine& engine = start();
  engine.setVolume(0.25);
  EXPECT_DOUBLE_EQ(engine.volume(), 0.25);
  engine.setFileName(fixture("tone-1000-mono-48k-vbr.mp3"));
  ASSERT_TRUE(playUntil([&] { return ends_ == 1; }));
  EXPECT_NEAR(heard().peak(), 0.5 * 0.25, 0.03);  // the fixtures' tones peak at 0.5
}

TEST_F(AudioEngineTest, VolumesOutsideTheRangeAreClampedAndNaNOrInfinityRefused) {
  AudioEngine& engine = start();
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<double, double> table[] = {{0.25, 0.25}, {nan, 0.25}, {-nan, 0.25}, {inf, 0.25}, {-inf, 0.25},
                                             {-1.0, 0.0},  {-inf, 0.0}, {1e300, 1.0}, {nan, 1.0},  {0.25, 0.25}};
  for (const auto& [given, kept] : table) {
    engine.setVolume(given);
    EXPECT_DOUBLE_EQ(engine.volume(), kept) << given;
  }
  engine.setFileName(fixture("tone-1000-mono-48k-vbr.mp3"));
  ASSERT_TRUE(playUntil([&] { return ends_ == 1; }));
  const Sound out = heard();
  EXPECT_TRUE(std::all_of(out.left.begin(), out.left.end(), [](float s) { return std::isfinite(s); }));
  EXPECT_NEAR(out.peak(), 0.5 * 0.25, 0.03);
}

TEST_F(AudioEngineTest, NotificationsArriveOnlyThroughTheDispatcher) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  engine.pause();
  engine.play();
  engine.stop();
  EXPECT_EQ(opens_ + playStates_ + ends_, 0);  // nothing from inside the calls
  ASSERT_TRUE(waitUntil([&] { return opens_ == 1 && playStates_ >= 3; }));
}

TEST_F(AudioEngineTest, EveryStatusSubscriberHearsEveryChange) {
  AudioEngine& engine = start();
  std::vector<std::string> second;
  Subscription other = engine.subscribeStatus([&] { second.push_back(engine.statusText()); });
  engine.setFileName(fixture("broken-text.mp3"));
  ASSERT_TRUE(waitUntil([&] { return !second.empty() && second.back().rfind("Cannot play", 0) == 0; }));
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitUntil([&] { return !second.empty() && second.back() == "Playing"; }));
  EXPECT_EQ(statuses_, second);
  other.reset();
  const std::size_t heard = second.size();
  engine.pause();
  ASSERT_TRUE(waitUntil([&] { return statuses_.back() == "Paused"; }));
  EXPECT_EQ(second.size(), heard);  // a dropped subscription hears nothing more
}

// --- Gapless advance -------------------------------------------------------------------------

struct JoinCase {
  const char* first;
  const char* second;
};

class GaplessJoin : public AudioEngineTest, public ::testing::WithParamInterface<JoinCase> {};

// The window's advance: rewind, then load the next row, from inside the EndOfStream handler.
TEST_P(GaplessJoin, NextFileFollowsTheLastSampleWithoutSilence) {
  AudioEngine& engine = start();
  onEnd_ = [&] {
    if (ends_ != 1) return;
    engine.setCurrentPosition(0.0);
    engine.setFileName(fixture(GetParam().second));
  };
  engine.setFileName(fixture(GetParam().first));
  ASSERT_TRUE(playUntil([&] { return ends_ == 2; }));
  EXPECT_EQ(engine.fileName(), fixture(GetParam().second));
  ASSERT_TRUE(playUntil([&] { return engine.playState() == PlayState::Stopped; }));
  EXPECT_NEAR(engine.currentPosition(), 1.0, kTolerance);  // counted from the second file's start
  EXPECT_EQ(opens_, 2);

  const Sound out = heard();
  const auto sounds = out.sounds(1);
  ASSERT_FALSE(sounds.empty());
  const std::size_t begin = sounds.front().first;
  const std::size_t end = sounds.back().second;
  EXPECT_NEAR(seconds(end - begin), 2.0, kTolerance);
  EXPECT_LE(out.longestSilence(begin, end), 8u);  // a zero crossing, not a gap
}

INSTANTIATE_TEST_SUITE_P(Files, GaplessJoin,
                         ::testing::Values(JoinCase{"tone-440-stereo-44k-cbr.mp3", "tone-440-stereo-44k-cbr.mp3"},
                                           JoinCase{"tone-1000-mono-48k-vbr.mp3", "tone-1000-mono-48k-vbr.mp3"},
                                           JoinCase{"tone-440-stereo-44k-cbr.mp3", "tone-1000-mono-48k-vbr.mp3"},
                                           JoinCase{"tone-1000-mono-48k-vbr.mp3", "tone-440-mono-22k-mpeg2.mp3"}),
                         [](const auto& info) {
                           return stemName(info.param.first) + "_then_" + stemName(info.param.second);
                         });

// The end is reported while the last Options::tailSeconds of the file are still to be heard. The
// fake output plays as fast as the test asks, so the test waits there for the report, as a real
// output's pace lets the decoder see it in time.
TEST_F(AudioEngineTest, WithoutANextFileTheTailPlaysOutAndTheEngineStops) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("tone-440-stereo-44k-cbr.mp3"));
  ASSERT_TRUE(play(0.9));
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1; }));
  EXPECT_EQ(engine.playState(), PlayState::Playing);  // the tail is still to be heard
  ASSERT_TRUE(playUntil([&] { return engine.playState() == PlayState::Stopped; }));
  // Playing a file that has played out starts it again.
  engine.play();
  ASSERT_TRUE(playUntil([&] { return ends_ == 2 && engine.playState() == PlayState::Stopped; }));
  EXPECT_NEAR(seconds(heard().audibleFrames()), 2.0, kTolerance);
}

// The end reported just before a Pause reaches the window just after it: the window's advance
// must not start the next row playing while the user has paused; Play goes on, and then it comes.
TEST_F(AudioEngineTest, AnEndOnItsWayWhenPausedComesOnlyWithPlay) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("tone-440-stereo-44k-cbr.mp3"));
  ASSERT_TRUE(waitUntil([&] { return opens_ == 1; }));
  queue_.pump();
  // The output plays to the file's tail with the window's queue standing still (waiting for the
  // decoder where it must, without running the queue).
  std::size_t played = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (played < static_cast<std::size_t>(0.9 * kRate) && std::chrono::steady_clock::now() < deadline) {
    const std::size_t got = output_->play(kChunk);
    if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    played += got;
  }
  ASSERT_GE(played, static_cast<std::size_t>(0.9 * kRate));
  queue_.waitForPost(std::chrono::seconds(30));  // the end, posted by the decoder
  engine.pause();
  queue_.pump();
  EXPECT_EQ(ends_, 0);
  EXPECT_EQ(engine.playState(), PlayState::Paused);
  engine.play();
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1; }));
  EXPECT_EQ(engine.playState(), PlayState::Playing);
  ASSERT_TRUE(playUntil([&] { return engine.playState() == PlayState::Stopped; }));
  EXPECT_NEAR(seconds(heard().audibleFrames()), 1.0, kTolerance);
}

TEST_F(AudioEngineTest, ARewindAfterTheEndWithNoNextFilePlaysTheFileAgain) {
  AudioEngine& engine = start();
  onEnd_ = [&] {
    if (ends_ == 1) engine.setCurrentPosition(0.0);
  };
  engine.setFileName(fixture("tone-1000-mono-48k-vbr.mp3"));
  ASSERT_TRUE(play(0.9));
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1; }));
  ASSERT_TRUE(playUntil([&] { return ends_ == 2 && engine.playState() == PlayState::Stopped; }));
  // The rewind cuts the first pass's tail, as any seek cuts what was buffered.
  EXPECT_NEAR(seconds(heard().audibleFrames()), 0.9 + 1.0, kTolerance);
}

TEST_F(AudioEngineTest, LoadingAnotherFileMidwayCutsTheFirstOne) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(play(0.5));
  engine.setCurrentPosition(0.0);
  engine.setFileName(fixture("tone-1000-mono-48k-vbr.mp3"));
  EXPECT_EQ(engine.currentPosition(), 0.0);
  ASSERT_TRUE(playUntil([&] { return ends_ == 1 && engine.playState() == PlayState::Stopped; }));
  const Sound out = heard();
  const std::size_t last = out.left.size();
  EXPECT_NEAR(out.frequency(last - kRate / 2, last), 1000, 20);
  // No replay of the first file's start between the two (the rewind before the load).
  EXPECT_NEAR(seconds(out.audibleFrames()), 0.5 + 1.0, kTolerance);
}

// --- Lying length ----------------------------------------------------------------------------

// The same 2 s tone, its Xing header claiming another length (tools/make-xing-fixtures).
struct LyingCase {
  const char* file;
  const char* name;  // test name
};

class LyingLength : public AudioEngineTest, public ::testing::WithParamInterface<LyingCase> {};

TEST_P(LyingLength, PlaysWhatIsThereAndTheLengthBecomesWhatWasDecoded) {
  AudioEngine& engine = start();
  engine.setFileName(fixture(GetParam().file));
  // Sampled throughout: the position is never past the length, whatever the header said.
  int pastTheLength = 0;
  ASSERT_TRUE(playUntil([&] {
    pastTheLength += engine.currentPosition() > engine.duration();
    return engine.currentPosition() >= 1.3;
  }));
  // Found before the end: at once for a length no file of this size can have, else soon after
  // the decoding (half a second ahead of the sound) passes the length the header gave. The sound
  // waits here, 0.7 s before the end, until it is known.
  EXPECT_TRUE(waitUntil([&] { return std::abs(engine.duration() - 2.0) < 0.05; })) << engine.duration();
  ASSERT_TRUE(playUntil([&] {
    pastTheLength += engine.currentPosition() > engine.duration();
    return ends_ == 1 && engine.playState() == PlayState::Stopped;
  }));
  EXPECT_EQ(pastTheLength, 0);
  EXPECT_NEAR(engine.duration(), 2.0, 0.05);
  const auto sounds = heard().sounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_NEAR(seconds(sounds[0].second - sounds[0].first), 2.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Files, LyingLength,
                         ::testing::Values(LyingCase{"xing-too-long.mp3", "TooLong"},
                                           LyingCase{"xing-too-short.mp3", "TooShort"},
                                           LyingCase{"xing-zero-frames.mp3", "ZeroFrames"},
                                           LyingCase{"xing-max-frames.mp3", "MaxFrames"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Broken input ----------------------------------------------------------------------------

struct UnplayableCase {
  const char* name;                                      // test name
  std::function<std::string(const fs::path& dir)> make;  // returns the path to play
  const char* status;
};

class Unplayable : public AudioEngineTest, public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(Unplayable, ReportsWhyAndRestsWithoutEndOfStream) {
  AudioEngine& engine = start();
  const std::string path = GetParam().make(dir_);
  engine.setFileName(path);
  ASSERT_TRUE(waitUntil([&] { return engine.statusText() != "Playing"; }));
  EXPECT_EQ(engine.statusText(), GetParam().status);
  EXPECT_EQ(engine.playState(), PlayState::Stopped);
  EXPECT_EQ(engine.fileName(), path);
  EXPECT_EQ(ends_, 0);
  EXPECT_EQ(opens_, 1);  // a new file name is a new open state, playable or not
  EXPECT_EQ(openFailures_, 1);
  ASSERT_FALSE(statuses_.empty());
  EXPECT_EQ(statuses_.back(), GetParam().status);
  // Play tries again, and fails the same way without delivering an end.
  engine.play();
  ASSERT_TRUE(waitUntil([&] { return engine.statusText() == GetParam().status; }));
  EXPECT_EQ(ends_, 0);
  EXPECT_EQ(opens_, 1);         // the same file tried again is no new open state
  EXPECT_EQ(openFailures_, 1);  // nor a failure to pass over: the user asked for this file again
}

std::string copyOfFixture(const fs::path& dir, const char* name) {
  fs::copy_file(fixture(name), dir / name);
  return (dir / name).string();
}

std::string writtenFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

INSTANTIATE_TEST_SUITE_P(
    Files, Unplayable,
    ::testing::Values(UnplayableCase{"Missing", [](const fs::path& dir) { return (dir / "gone.mp3").string(); },
                                     "Cannot play gone.mp3: file not found"},
                      UnplayableCase{"Empty", [](const fs::path&) { return fixture("broken-empty.mp3"); },
                                     "Cannot play broken-empty.mp3: the file is empty"},
                      UnplayableCase{"Text", [](const fs::path&) { return fixture("broken-text.mp3"); },
                                     "Cannot play broken-text.mp3: not an MP3 file"},
                      UnplayableCase{"Folder",
                                     [](const fs::path& dir) {
                                       fs::create_directory(dir / "folder.mp3");
                                       return (dir / "folder.mp3").string();
                                     },
                                     "Cannot play folder.mp3: not a file"},
                      UnplayableCase{"OnlyTheTags",
                                     [](const fs::path& dir) {
                                       // An ID3v2 header that promises a tag and nothing after it.
                                       return writtenFile(
                                           dir / "tags.mp3",
                                           std::string("ID3\x03\x00\x00\x00\x00\x02\x00", 10) + std::string(256, '\0'));
                                     },
                                     "Cannot play tags.mp3: not an MP3 file"},
                      UnplayableCase{"NameWithADirectionOverride",
                                     [](const fs::path& dir) {
                                       // Shown as it came, the override would turn the sentence around.
                                       return writtenFile(dir /
                                                              "\xE2\x80\xAE"
                                                              "3pm.txet",
                                                          "not audio at all");
                                     },
                                     "Cannot play 3pm.txet: not an MP3 file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that play at least partly: each must come to an end (no hang, no endless resync).
struct DamagedCase {
  const char* name;
  std::function<std::string(const fs::path& dir)> make;
  double minSeconds, maxSeconds;  // how much of it may sound
};

class Damaged : public AudioEngineTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(Damaged, PlaysWhatItCanAndEnds) {
  AudioEngine& engine = start();
  engine.setFileName(GetParam().make(dir_));
  ASSERT_TRUE(playUntil([&] { return engine.playState() == PlayState::Stopped; }));
  const Sound out = heard();
  EXPECT_GE(seconds(out.audibleFrames()), GetParam().minSeconds);
  EXPECT_LE(seconds(out.audibleFrames()), GetParam().maxSeconds);
}

std::string withBigPicture(const fs::path& dir) {
  // ID3v2.3 with a 3 MB APIC frame ahead of the audio; sizes are 7-bit "synchsafe" in the header.
  const std::size_t pictureBytes = 3 << 20;
  const std::string frameBody = std::string("\0image/jpeg\0\x03\0", 14) + std::string(pictureBytes, '\x5a');
  const std::size_t frameSize = frameBody.size();
  std::string frame = "APIC";
  for (int shift : {24, 16, 8, 0}) frame += static_cast<char>((frameSize >> shift) & 0xff);
  frame += std::string("\0\0", 2) + frameBody;
  const std::size_t tagSize = frame.size();
  std::string tag = std::string("ID3\x03\x00\x00", 6);
  for (int shift : {21, 14, 7, 0}) tag += static_cast<char>((tagSize >> shift) & 0x7f);
  std::ifstream in(fixture("tone-440-stereo-44k-cbr.mp3"), std::ios::binary);
  const std::string audio((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return writtenFile(dir / "picture.mp3", tag + frame + audio);
}

std::string noise(const fs::path& dir, bool allOnes) {
  std::string bytes(64 << 10, '\xff');
  if (!allOnes) {
    std::mt19937 random(7);
    for (char& c : bytes) c = static_cast<char>(random());
  }
  return writtenFile(dir / "noise.mp3", bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Damaged,
    ::testing::Values(
        DamagedCase{"Truncated", [](const fs::path&) { return fixture("broken-truncated.mp3"); }, 1.1, 1.3},
        DamagedCase{"BytesFlipped", [](const fs::path&) { return fixture("broken-flipped.mp3"); }, 0.0, 3.1},
        DamagedCase{"HugePicture", withBigPicture, 0.95, 1.05},
        DamagedCase{"AllOnes", [](const fs::path& dir) { return noise(dir, true); }, 0.0, 10.0},
        DamagedCase{"RandomBytes", [](const fs::path& dir) { return noise(dir, false); }, 0.0, 10.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioEngineTest, AFileCutShortWhilePlayingEndsWhereItsDataEnds) {
  const std::string path = copyOfFixture(dir_, "steps-300-600-900.mp3");
  AudioEngine::Options options;
  options.bufferSeconds = 0.2;  // so most of the file is still to be read
  AudioEngine& engine = start(options);
  engine.setFileName(path);
  ASSERT_TRUE(play(0.3));
  fs::resize_file(path, 3000);
  ASSERT_TRUE(playUntil([&] { return engine.playState() == PlayState::Stopped; }));
  const Sound out = heard();
  EXPECT_LT(seconds(out.audibleFrames()), 2.0);
}

TEST_F(AudioEngineTest, AFileRemovedWhilePlayingPlaysToItsEnd) {
  const std::string path = copyOfFixture(dir_, "steps-300-600-900.mp3");
  AudioEngine& engine = start();
  engine.setFileName(path);
  ASSERT_TRUE(play(0.3));
  fs::remove(path);
  ASSERT_TRUE(playUntil([&] { return ends_ == 1 && engine.playState() == PlayState::Stopped; }));
  const Sound out = heard();
  EXPECT_NEAR(seconds(out.audibleFrames()), 3.0, kTolerance);
}

// --- The output refused, stalled, lost ----------------------------------------------------------

TEST_F(AudioEngineTest, AnOutputThatWillNotOpenIsReportedAndTheNextPlayTriesAgain) {
  AudioEngine& engine = start();
  output_->refuseOpening("no such output");
  engine.setFileName(fixture("tone-440-stereo-44k-cbr.mp3"));
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  EXPECT_EQ(engine.statusText(), "Cannot play tone-440-stereo-44k-cbr.mp3: no audio output (no such output)");
  EXPECT_EQ(opens_, 1);  // the file itself is fine
  EXPECT_EQ(ends_, 0);
  EXPECT_EQ(openFailures_, 0);  // no output is no reason to pass over every row

  output_->refuseOpening("");
  engine.play();
  EXPECT_EQ(engine.statusText(), "Playing");
  ASSERT_TRUE(playUntil([&] { return ends_ == 1 && engine.playState() == PlayState::Stopped; }));
  EXPECT_NEAR(seconds(heard().audibleFrames()), 1.0, kTolerance);
}

TEST_F(AudioEngineTest, AStalledOutputIsReportedUntilItTakesAgain) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(play(0.5));
  output_->setHealth(Health::Stalled);
  ASSERT_TRUE(waitUntil([&] { return engine.statusText() == AudioEngine::kSoundStalled; }));
  EXPECT_EQ(engine.playState(), PlayState::Playing);
  EXPECT_TRUE(engine.silentWhilePlaying());
  output_->setHealth(Health::Fine);
  ASSERT_TRUE(waitUntil([&] { return engine.statusText() == "Playing"; }));
  EXPECT_FALSE(engine.silentWhilePlaying());
  ASSERT_TRUE(play(0.5));
  EXPECT_NEAR(engine.currentPosition(), 1.0, kFrame);
}

// A sound server that died: the time stops where the sound did; when the server is back, the
// engine goes on from there by itself, on the output opened anew.
TEST_F(AudioEngineTest, ALostOutputStopsTheTimeAndItsReturnPlaysOnFromThere) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(play(1.3));
  output_->setHealth(Health::Lost);
  ASSERT_TRUE(waitUntil([&] { return engine.statusText() == AudioEngine::kSoundLostPlaysOn; }));
  EXPECT_EQ(engine.playState(), PlayState::Paused);
  EXPECT_FALSE(engine.silentWhilePlaying());  // paused, and said so
  EXPECT_FALSE(output_->isOpen());
  EXPECT_NEAR(engine.currentPosition(), 1.3, kFrame);

  output_->setHealth(Health::Back);
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Playing && output_->isOpen(); }));
  EXPECT_EQ(engine.statusText(), "Playing");
  EXPECT_EQ(output_->opens(), 2);
  const std::size_t lostAt = heard().left.size();
  ASSERT_TRUE(play(0.4));
  EXPECT_NEAR(engine.currentPosition(), 1.7, kTolerance);
  // What was heard after the return goes on in the 600 Hz second.
  const Sound out = heard();
  EXPECT_NEAR(out.frequency(lostAt + kRate / 20, out.left.size()), 600, 20);
}

TEST_F(AudioEngineTest, AnOutputBackAfterAPauseByHandStaysQuiet) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(play(0.5));
  output_->setHealth(Health::Lost);
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Paused; }));
  engine.pause();
  ASSERT_TRUE(waitUntil([&] { return engine.statusText() == AudioEngine::kSoundLostPlayOnceBack; }));
  output_->setHealth(Health::Back);
  ASSERT_TRUE(waitUntil([&] { return engine.statusText() == "Paused"; }));
  EXPECT_EQ(engine.playState(), PlayState::Paused);
  engine.play();  // goes on from where the sound stopped
  ASSERT_TRUE(play(0.2));
  EXPECT_NEAR(engine.currentPosition(), 0.7, kTolerance);
}

// A device that went away and that nothing watches for (a sound card unplugged, on SDL): only Play
// tries again, and the status line says so.
TEST_F(AudioEngineTest, ALostOutputThatIsNotWatchedForWaitsForPlay) {
  AudioEngine& engine = start();
  output_->setWatchesForReturn(false);
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(play(0.5));
  output_->setHealth(Health::Lost);
  ASSERT_TRUE(waitUntil([&] { return engine.statusText() == AudioEngine::kSoundLostForGood; }));
  EXPECT_EQ(engine.playState(), PlayState::Paused);
  engine.play();
  ASSERT_TRUE(waitUntil([&] { return engine.statusText() == "Playing" && output_->isOpen(); }));
  ASSERT_TRUE(play(0.2));
  EXPECT_NEAR(engine.currentPosition(), 0.7, kTolerance);
}

// --- Lifetime --------------------------------------------------------------------------------

TEST_F(AudioEngineTest, DestroyingWhilePlayingReturnsAndLateNotificationsAreDropped) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(play(0.2));
  engine.pause();
  engine.play();  // leaves notifications queued for after the engine is gone
  auto destroyed = std::async(std::launch::async, [&] { engine_.reset(); });
  ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const int before = playStates_;
  queue_.pump();
  EXPECT_EQ(playStates_, before);
}

}  // namespace
}  // namespace ravnel
