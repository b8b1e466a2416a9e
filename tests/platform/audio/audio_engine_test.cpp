// The engine played through SDL's disk driver: what it wrote is what a listener would have heard.
#include "platform/audio/audio_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <random>

#include "audio_test_support.h"

namespace ravnel {
namespace {

namespace fs = std::filesystem;
using testing::DiskOutput;
using testing::WindowQueue;
using PlayState = MediaPlayer::PlayState;

constexpr int kRate = DiskOutput::kRate;
constexpr double kTolerance = 0.05;  // seconds

std::string fixture(const std::string& name) { return std::string(RAVNEL_FIXTURES) + "/" + name; }

double seconds(std::size_t frames) { return static_cast<double>(frames) / kRate; }

class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '-';
    dir_ = fs::temp_directory_path() / ("ravnel-engine-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    output_ = dir_ / "out.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
  }

  void TearDown() override {
    engine_.reset();
    queue_.pump();
    fs::remove_all(dir_);
  }

  AudioEngine& start(AudioEngine::Options options = {}) {
    engine_ = std::make_unique<AudioEngine>(queue_.dispatcher(), options);
    MediaPlayer::Listener listener;
    listener.endOfStream = [this] {
      ++ends_;
      if (onEnd_) onEnd_();
    };
    listener.openStateChange = [this] { ++opens_; };
    listener.playStateChange = [this] { ++playStates_; };
    engine_->setListener(std::move(listener));
    statusSubscription_ = engine_->subscribeStatus([this] { statuses_.push_back(engine_->statusText()); });
    return *engine_;
  }

  // Destroys the engine, which closes the device and with it the disk file, and reads the file.
  DiskOutput finish() {
    engine_.reset();
    queue_.pump();
    return DiskOutput::read(output_);
  }

  bool waitUntil(const std::function<bool()>& done) { return queue_.waitUntil(done); }
  bool waitForPosition(double at) {
    return waitUntil([&] { return engine_->currentPosition() >= at; });
  }
  // Waits until the device has written `more` seconds past what it had written.
  bool waitForOutput(double more) {
    const auto target = testing::fileSize(output_) + static_cast<std::uintmax_t>(more * kRate) * 8;
    return waitUntil([&] { return testing::fileSize(output_) >= target; });
  }

  fs::path dir_;
  fs::path output_;
  WindowQueue queue_;  // outlives the engine, as the window outlives its player
  std::unique_ptr<AudioEngine> engine_;
  std::function<void()> onEnd_;
  int ends_ = 0;
  int opens_ = 0;
  int playStates_ = 0;
  std::vector<std::string> statuses_;
  Subscription statusSubscription_;
};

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
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1; }));
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  EXPECT_EQ(engine.statusText(), "Stopped");
  EXPECT_NEAR(engine.currentPosition(), 1.0, kTolerance);

  const DiskOutput out = finish();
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
                         [](const auto& info) {
                           std::string name = fs::path(info.param.file).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// --- Transport -------------------------------------------------------------------------------

TEST_F(AudioEngineTest, PauseWritesSilenceKeepsThePositionAndResumesWhereItWas) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitForPosition(0.5));
  engine.pause();
  EXPECT_EQ(engine.playState(), PlayState::Paused);
  const double paused = engine.currentPosition();
  ASSERT_TRUE(waitForOutput(0.4));
  EXPECT_EQ(engine.currentPosition(), paused);
  EXPECT_EQ(engine.statusText(), "Paused");

  engine.play();
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1; }));
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));

  const DiskOutput out = finish();
  const auto sounds = out.sounds();
  ASSERT_EQ(sounds.size(), 2u);  // before and after the pause
  EXPECT_GE(seconds(sounds[1].first - sounds[0].second), 0.35);
  EXPECT_NEAR(seconds(sounds[0].second - sounds[0].first), paused, kTolerance);
  EXPECT_NEAR(seconds(out.audibleFrames()), 3.0, kTolerance);  // nothing lost, nothing twice
  EXPECT_NEAR(out.frequency(sounds[1].second - kRate / 2, sounds[1].second), 900, 20);
}

TEST_F(AudioEngineTest, PositionFollowsTheSamplesWritten) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitForPosition(1.2));
  engine.pause();
  const double position = engine.currentPosition();
  ASSERT_TRUE(waitForOutput(0.2));
  const DiskOutput out = finish();
  EXPECT_NEAR(seconds(out.audibleFrames()), position, kTolerance);
}

TEST_F(AudioEngineTest, StopSilencesAndPlayStartsAgainFromTheBeginning) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitForPosition(1.3));  // into the 600 Hz second
  engine.stop();
  engine.setCurrentPosition(0.0);  // as the stop button does
  EXPECT_EQ(engine.playState(), PlayState::Stopped);
  EXPECT_EQ(engine.currentPosition(), 0.0);
  ASSERT_TRUE(waitForOutput(0.4));
  EXPECT_EQ(engine.currentPosition(), 0.0);
  engine.play();
  ASSERT_TRUE(waitForPosition(0.5));
  engine.pause();
  ASSERT_TRUE(waitForOutput(0.1));

  const DiskOutput out = finish();
  const auto sounds = out.sounds();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_NEAR(out.frequency(sounds[0].second - kRate / 5, sounds[0].second), 600, 20);
  // (The encoder's first few milliseconds are not yet the clean tone.)
  EXPECT_NEAR(out.frequency(sounds[1].first + kRate / 20, sounds[1].first + kRate / 4), 300, 20);
}

TEST_F(AudioEngineTest, SeekPlaysFromTheRequestedSecond) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitForPosition(0.5));
  engine.pause();
  const double before = engine.currentPosition();
  engine.setCurrentPosition(2.2);
  EXPECT_DOUBLE_EQ(engine.currentPosition(), 2.2);
  ASSERT_TRUE(waitForOutput(0.2));
  EXPECT_NEAR(engine.currentPosition(), 2.2, 0.001);  // paused: nothing played since
  engine.play();
  ASSERT_TRUE(waitForPosition(2.6));
  engine.pause();
  const double after = engine.currentPosition();
  ASSERT_TRUE(waitForOutput(0.1));

  const DiskOutput out = finish();
  const auto sounds = out.sounds();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_NEAR(seconds(sounds[0].second - sounds[0].first), before, kTolerance);
  EXPECT_NEAR(seconds(sounds[1].second - sounds[1].first), after - 2.2, kTolerance);
  EXPECT_NEAR(out.frequency(sounds[1].first, sounds[1].second), 900, 20);
}

TEST_F(AudioEngineTest, SeekPastTheEndEndsTheFile) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitUntil([&] { return opens_ == 1; }));
  engine.setCurrentPosition(100.0);
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1; }));
}

TEST_F(AudioEngineTest, VolumeScalesTheOutput) {
  AudioEngine& engine = start();
  engine.setVolume(0.25);
  EXPECT_DOUBLE_EQ(engine.volume(), 0.25);
  engine.setFileName(fixture("tone-1000-mono-48k-vbr.mp3"));
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1; }));
  const DiskOutput out = finish();
  EXPECT_NEAR(out.peak(), 0.5 * 0.25, 0.03);  // the fixtures' tones peak at 0.5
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
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1; }));
  const DiskOutput out = finish();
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
  AudioEngine::Options options;
  options.bufferSeconds = 3.0;
  options.tailSeconds = 1.0;  // time enough for the handler even on a loaded machine
  AudioEngine& engine = start(options);
  onEnd_ = [&] {
    if (ends_ != 1) return;
    engine.setCurrentPosition(0.0);
    engine.setFileName(fixture(GetParam().second));
  };
  engine.setFileName(fixture(GetParam().first));
  ASSERT_TRUE(waitUntil([&] { return ends_ == 2; }));
  EXPECT_EQ(engine.fileName(), fixture(GetParam().second));
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  EXPECT_NEAR(engine.currentPosition(), 1.0, kTolerance);  // counted from the second file's start
  EXPECT_EQ(opens_, 2);

  const DiskOutput out = finish();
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
                           const auto stem = [](const char* file) {
                             std::string name = fs::path(file).stem().string();
                             for (char& c : name)
                               if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                           };
                           return stem(info.param.first) + "_then_" + stem(info.param.second);
                         });

TEST_F(AudioEngineTest, WithoutANextFileTheTailPlaysOutAndTheEngineStops) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("tone-440-stereo-44k-cbr.mp3"));
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1; }));
  EXPECT_EQ(engine.playState(), PlayState::Playing);  // the tail is still sounding
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  // Playing a file that has played out starts it again.
  engine.play();
  ASSERT_TRUE(waitUntil([&] { return ends_ == 2; }));
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  const DiskOutput out = finish();
  EXPECT_NEAR(seconds(out.audibleFrames()), 2.0, kTolerance);
}

TEST_F(AudioEngineTest, ARewindAfterTheEndWithNoNextFilePlaysTheFileAgain) {
  AudioEngine& engine = start();
  onEnd_ = [&] {
    if (ends_ == 1) engine.setCurrentPosition(0.0);
  };
  engine.setFileName(fixture("tone-1000-mono-48k-vbr.mp3"));
  ASSERT_TRUE(waitUntil([&] { return ends_ == 2; }));
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  const DiskOutput out = finish();
  // The rewind cuts the first pass's tail, as any seek cuts what was buffered.
  EXPECT_NEAR(seconds(out.audibleFrames()), 2.0 - AudioEngine::Options{}.tailSeconds, kTolerance);
}

TEST_F(AudioEngineTest, LoadingAnotherFileMidwayCutsTheFirstOne) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitForPosition(0.5));
  engine.setCurrentPosition(0.0);
  engine.setFileName(fixture("tone-1000-mono-48k-vbr.mp3"));
  EXPECT_EQ(engine.currentPosition(), 0.0);
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1; }));
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  const DiskOutput out = finish();
  const auto sounds = out.sounds(1);
  ASSERT_FALSE(sounds.empty());
  const std::size_t last = sounds.back().second;
  EXPECT_NEAR(out.frequency(last - kRate / 2, last), 1000, 20);
  // No replay of the first file's start between the two (the rewind before the load).
  EXPECT_NEAR(seconds(out.audibleFrames()), 0.5 + 1.0, 2 * kTolerance);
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
  double lengthEarly = -1.0;
  ASSERT_TRUE(waitUntil([&] {
    pastTheLength += engine.currentPosition() > engine.duration();
    if (lengthEarly < 0 && engine.currentPosition() >= 1.3) lengthEarly = engine.duration();
    return ends_ == 1;
  }));
  EXPECT_EQ(pastTheLength, 0);
  // Found before the end: at once for a length no file of this size can have, else soon after
  // the decoding (half a second ahead of the sound) passes the length the header gave.
  EXPECT_NEAR(lengthEarly, 2.0, 0.05);
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  EXPECT_NEAR(engine.duration(), 2.0, 0.05);
  const DiskOutput out = finish();
  const auto sounds = out.sounds();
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
  ASSERT_FALSE(statuses_.empty());
  EXPECT_EQ(statuses_.back(), GetParam().status);
  // Play tries again, and fails the same way without delivering an end.
  engine.play();
  ASSERT_TRUE(waitUntil([&] { return engine.statusText() == GetParam().status; }));
  EXPECT_EQ(ends_, 0);
  EXPECT_EQ(opens_, 1);  // the same file tried again is no new open state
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
                                     "Cannot play tags.mp3: not an MP3 file"}),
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
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1 || engine.playState() == PlayState::Stopped; }));
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  const DiskOutput out = finish();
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
  ASSERT_TRUE(waitForPosition(0.3));
  fs::resize_file(path, 3000);
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  const DiskOutput out = finish();
  EXPECT_LT(seconds(out.audibleFrames()), 2.0);
}

TEST_F(AudioEngineTest, AFileRemovedWhilePlayingPlaysToItsEnd) {
  const std::string path = copyOfFixture(dir_, "steps-300-600-900.mp3");
  AudioEngine& engine = start();
  engine.setFileName(path);
  ASSERT_TRUE(waitForPosition(0.3));
  fs::remove(path);
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1; }));
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  const DiskOutput out = finish();
  EXPECT_NEAR(seconds(out.audibleFrames()), 3.0, kTolerance);
}

// --- No audio device -------------------------------------------------------------------------

struct DeviceCase {
  const char* name;
  const char* driver;
  bool goodFile;
};

class NoDevice : public AudioEngineTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(NoDevice, ReportsItAndTheNextPlayTriesAgain) {
  ::setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
  if (!GetParam().goodFile) ::setenv("SDL_DISKAUDIOFILE", (dir_ / "no-such-folder" / "out.raw").c_str(), 1);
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
  ASSERT_TRUE(waitUntil([&] { return ends_ == 1; }));
  ASSERT_TRUE(waitUntil([&] { return engine.playState() == PlayState::Stopped; }));
  const DiskOutput out = finish();
  EXPECT_NEAR(seconds(out.audibleFrames()), 1.0, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Outputs, NoDevice,
                         ::testing::Values(DeviceCase{"UnknownDriver", "no-such-driver", true},
                                           DeviceCase{"DeviceWillNotOpen", "disk", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Lifetime --------------------------------------------------------------------------------

TEST_F(AudioEngineTest, DestroyingWhilePlayingReturnsAndLateNotificationsAreDropped) {
  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(waitForPosition(0.2));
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
