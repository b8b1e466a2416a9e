#pragma once
// The media component: MP3 files decoded by libmpg123 on a decoder thread into a bounded ring,
// played by an AudioOutput (the sound server's stream, SDL's callback, or a test's fake), with
// gapless advance from one file to the next.
//
// Threads, and where each one's code lives:
//   window  - every public call, and every notification (through the dispatcher): this class, the
//             state machine of what the window asked for (audio_engine.cpp; what it does with the
//             decoder's reports in audio_engine_reports.cpp);
//   decoder - opens files, decodes, resamples to the output's format, fills the ring, notices
//             ends, opens the output and watches its health: DecodePipeline, with
//             FormatConverter as its resampling stage;
//   output  - the output's own thread: takes from the ring (Playout::take, which applies the
//             volume); what it has played, less what it still holds, is the position.
//
// Serials, all counted by the window; a report from the decoder carrying a stale one is dropped:
//   commandSerial  - every command sent: a device failure counts only if nothing was asked since;
//   openSerial     - every file given: an open's result counts only for the latest file;
//   positionSerial - every new file, seek or stop: position, end and decode-failure reports count
//                    only for where playback was last sent;
//   gateSerial     - every command that flushes the ring: the output takes nothing until the
//                    decoder has flushed for the latest one.
//
// Gapless rule: when the decoder has pushed the last frame of a file and no more than
// Options::tailSeconds of it lies beyond what the output has committed to play (committedFrame: a
// sound server's sink may have rendered well ahead of what is heard), EndOfStream is delivered. A setFileName
// that arrives after that EndOfStream (the window's advance to the next row) does not flush the
// ring: the new file's frames are appended right behind the tail, so its first sample follows the
// last one of the file before with nothing in between. If no file follows, the tail plays out and
// the component stops. A setCurrentPosition(0.0) arriving between that EndOfStream and the next
// setFileName (the window rewinds before it loads the next file) waits for one turn of the window's
// event loop and is dropped if a new file came in the meantime. An EndOfStream that reaches the
// window after a Pause is held until Play: the file has not been heard to its end, and the
// window's advance would start the next one playing.
//
// Files that cannot be played (missing, empty, not MP3, no audio at all) deliver OpenStateChange
// like any new file, report their reason in statusText() and stop; they never deliver EndOfStream,
// but openFailed, once for each file newly given, so the window's transport can go on to the next
// row (and stop after a whole round of them). A file that plays and then breaks (truncated,
// damaged further on, cut short while playing) ends where its audio ends and delivers EndOfStream.
// A file whose reads answer late (a share's drive waking) is waited for as long as it takes: the
// status says so, the time stands where the sound stopped, and it plays on from there by itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/audio_engine_options.h"
#include "platform/audio/decode_pipeline.h"
#include "platform/audio/output/audio_output.h"
#include "platform/audio/playout.h"
#include "playback/media_player.h"

namespace ravnel {

class AudioEngine final : public MediaPlayer, private DecodePipeline::Reports {
 public:
  // The status line while the sound output is in trouble: what is wrong, and what comes next.
  static constexpr const char* kSoundStalled =
      "No sound: the sound system has stopped playing; the music goes on when it plays again";
  static constexpr const char* kSoundLostPlaysOn =
      "No sound: the sound system went away; the music goes on when it is back";
  static constexpr const char* kSoundLostPlayOnceBack =
      "No sound: the sound system went away; press Play once it is back";
  static constexpr const char* kSoundLostForGood = "No sound: the sound device went away; press Play to try again";

  // Runs a closure on the window's thread, later (never inside the call), in the order given.
  // Called from the window's and the decoder's threads; it must outlive the engine.
  using Dispatcher = std::function<void(std::function<void()>)>;
  using Options = AudioEngineOptions;

  // On the default output (see makeOutput).
  explicit AudioEngine(Dispatcher dispatcher);
  AudioEngine(Dispatcher dispatcher, Options options);
  AudioEngine(Dispatcher dispatcher, Options options, std::unique_ptr<AudioOutput> output);
  // Silences the output at once, closes it and joins the decoder thread.
  ~AudioEngine() override;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  void setListener(Listener listener) override;
  void setFileName(const std::string& path) override;
  std::string fileName() const override;
  double currentPosition() const override;
  void setCurrentPosition(double seconds) override;
  void play() override;
  void pause() override;
  void stop() override;

  PlayState playState() const override;
  std::string statusText() const override;
  bool silentWhilePlaying() const override;
  double duration() const override;
  double volume() const override;
  void setVolume(double volume) override;
  Subscription subscribeStatus(std::function<void()> listener) override;
  void setMediaName(const std::string& name) override;

 private:
  using Command = DecodePipeline::Command;

  // Window thread.
  void send(Command command);
  Command stamped(Command::Kind kind, bool flushes);
  void seekNow(double seconds);
  void setSounding(bool on);
  void post(std::function<void()> closure);
  void firePlayState();
  void fireStatus();
  void onOpened(std::uint64_t openSerial, double duration);
  void onOpenFailed(std::uint64_t openSerial, std::string text);
  void onCannotStart(std::string text, bool openStateChanged);
  void onDecodeFailed(std::uint64_t positionSerial, std::string text);
  void onEndOfStream(std::uint64_t positionSerial);
  void onDrained(std::uint64_t positionSerial);
  void onDeviceLost();
  void onDeviceBack();

  // Decoder thread: the pipeline's reports, each posted to the window's thread.
  void opened(std::uint64_t openSerial, double duration) override;
  void openFailed(std::uint64_t openSerial, std::string text) override;
  void deviceFailed(std::uint64_t commandSerial, std::string text) override;
  void decodeFailed(std::uint64_t positionSerial, std::string text) override;
  void fileWaiting(std::uint64_t openSerial, bool waiting) override;
  void endOfStream(std::uint64_t positionSerial) override;
  void drained(std::uint64_t positionSerial) override;
  void lengthFound(std::uint64_t openSerial, double seconds) override;
  void deviceStalled() override;
  void deviceResumed() override;
  void deviceLost() override;
  void deviceBack() override;

  // Set in the constructor, then only read.
  const Dispatcher dispatcher_;
  // Lives as long as the engine (reset by the destructor, window): every posted closure holds a
  // weak copy and runs only while it lives.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
  const std::weak_ptr<int> lifetimeWeak_ = lifetime_;

  // Window thread only.
  Listener listener_;
  ListenerList statusListeners_;
  std::string fileName_;
  PlayState playState_ = PlayState::Stopped;
  std::string errorText_;
  double duration_ = 0.0;
  bool ended_ = false;              // EndOfStream delivered for the loaded file, nothing started since
  bool pendingRewind_ = false;      // a rewind waiting one event-loop turn (see the gapless rule)
  bool endHeld_ = false;            // EndOfStream came in while paused: Play delivers it
  bool openStateReported_ = false;  // OpenStateChange delivered for the file given last
  // What is wrong with the sound output, if anything, shown when the file itself is fine.
  enum class DeviceTrouble { None, Stalled, Lost } deviceTrouble_ = DeviceTrouble::None;
  bool resumeAfterLoss_ = false;  // the next Play goes on from lostAt_ on the output opened anew
  bool playAfterLoss_ = false;    // ... and the output's return plays by itself: it was playing
  double lostAt_ = 0.0;
  double hintSeconds_ = 0.0;      // position to report until the decoder has caught up
  std::uint64_t waitingFor_ = 0;  // the open serial of a file whose read is late, or 0
  std::uint64_t commandSerial_ = 0;
  std::uint64_t openSerial_ = 0;
  std::uint64_t positionSerial_ = 0;
  std::uint64_t gateSerial_ = 0;

  Playout playout_;                      // shared by all three threads (see playout.h)
  std::unique_ptr<AudioOutput> output_;  // outlives the pipeline, which opens and closes it
  DecodePipeline pipeline_;              // its thread starts last and is joined by the destructor
};

}  // namespace ravnel
