#pragma once
// The media component: MP3 files decoded by libmpg123 on a decoder thread into a bounded ring,
// played by SDL's audio callback, with gapless advance from one file to the next.
//
// Threads:
//   window  - every public call, and every notification (through the dispatcher);
//   decoder - opens files, decodes, resamples to the device format, fills the ring, notices ends;
//   audio   - SDL's callback: drains the ring (or writes silence), applies the volume, and by what
//             it consumes defines the position.
//
// Gapless rule: when the decoder has pushed the last frame of a file and no more than
// Options::tailSeconds of it is still waiting in the ring, EndOfStream is delivered. A setFileName
// that arrives after that EndOfStream (the window's advance to the next row) does not flush the
// ring: the new file's frames are appended right behind the tail, so its first sample follows the
// last one of the file before with nothing in between. If no file follows, the tail plays out and
// the component stops. A setCurrentPosition(0.0) arriving between that EndOfStream and the next
// setFileName (the window rewinds before it loads the next file) waits for one turn of the window's
// event loop and is dropped if a new file came in the meantime.
//
// Files that cannot be played (missing, empty, not MP3, no audio at all) report their reason in
// statusText() and stop; they never deliver EndOfStream, so a playlist of broken rows rests on the
// first one instead of racing through them. A file that plays and then breaks (truncated, damaged
// further on, cut short while playing) ends where its audio ends and delivers EndOfStream.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/mp3_decoder.h"
#include "platform/system/sample_ring.h"
#include "platform/system/sdl_audio_device.h"
#include "playback/media_player.h"

struct _SDL_AudioStream;

namespace ravnel {

class AudioEngine final : public MediaPlayer {
 public:
  // Runs a closure on the window's thread, later (never inside the call), in the order given.
  // Called from the window's and the decoder's threads; it must outlive the engine.
  using Dispatcher = std::function<void(std::function<void()>)>;

  struct Options {
    double bufferSeconds = 0.5;  // how much decoded audio the ring holds
    double tailSeconds = 0.15;   // how much of a file is left to play when EndOfStream is delivered
    // Asked of the device (it may choose another). Most MP3 files are 44.1 kHz: at that rate they
    // go out unresampled, which costs no CPU and keeps their joins sample-exact; the sound server
    // converts for the hardware if it must.
    int deviceRate = 44100;
    int deviceBufferFrames = 1024;
  };

  explicit AudioEngine(Dispatcher dispatcher);
  AudioEngine(Dispatcher dispatcher, Options options);
  // Silences the output at once, closes the device and joins the decoder thread.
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
  double duration() const override;
  double volume() const override;
  void setVolume(double volume) override;
  void setStatusListener(std::function<void()> listener) override;

 private:
  struct Command {
    enum class Kind { Open, Seek, Stop, Play } kind;
    std::string path;     // Open ("" closes)
    double seconds = 0;   // Seek
    bool append = false;  // Open: the previous file has ended; join behind its tail
    std::uint64_t commandSerial = 0;
    std::uint64_t openSerial = 0;
    std::uint64_t positionSerial = 0;
    std::uint64_t gateSerial = 0;
  };
  // Where the frames of the current file (from its latest start or seek) begin in the ring's
  // stream of frames, and which file position that frame is.
  struct Segment {
    std::uint64_t positionSerial = 0;
    std::uint64_t startFrame = 0;
    double baseSeconds = 0.0;
    int rate = 0;
  };
  enum class FileState {
    None,         // no file open
    Decoding,     // frames still to come
    Finished,     // every frame is in the ring
    EndReported,  // EndOfStream posted; its tail is playing
    Drained,      // the tail has played out
  };

  // Window thread.
  void send(Command command);
  Command stamped(Command::Kind kind, bool flushes);
  void seekNow(double seconds);
  void post(std::function<void()> closure);
  void firePlayState();
  void fireStatus();
  void onOpened(std::uint64_t openSerial, double duration);
  void onOpenFailed(std::uint64_t openSerial, std::string text);
  void onDeviceFailed(std::uint64_t commandSerial, std::string text);
  void onDecodeFailed(std::uint64_t positionSerial, std::string text);
  void onEndOfStream(std::uint64_t positionSerial);
  void onDrained(std::uint64_t positionSerial);

  // Decoder thread.
  void run();
  void handle(const Command& command);
  void handleOpen(const Command& command);
  void handleSeek(const Command& command, double seconds);
  void handlePlay(const Command& command);
  bool openFile(std::uint64_t openSerial);
  bool ensureDevice(std::uint64_t commandSerial);
  void flushRing();
  void closeFile();
  void setSegment(std::uint64_t positionSerial, double baseSeconds);
  bool pump();
  void putInput();
  void endStream();
  void checkEnd();
  std::string cannotPlay(const std::string& reason) const;

  // Audio thread.
  static void fillThunk(void* self, float* samples, int frames);
  void fill(float* samples, int frames);

  // Set in the constructor, then only read.
  const Dispatcher dispatcher_;
  const Options options_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // reset by the destructor (window)
  const std::weak_ptr<int> aliveWeak_ = alive_;            // copied into every posted closure

  // Window thread only.
  Listener listener_;
  std::function<void()> statusListener_;
  std::string fileName_;
  PlayState playState_ = PlayState::Stopped;
  std::string errorText_;
  double duration_ = 0.0;
  bool ended_ = false;          // EndOfStream delivered for the loaded file, nothing started since
  bool pendingRewind_ = false;  // a rewind waiting one event-loop turn (see the gapless rule)
  double hintSeconds_ = 0.0;    // position to report until the decoder has caught up
  std::uint64_t commandSerial_ = 0;
  std::uint64_t openSerial_ = 0;
  std::uint64_t positionSerial_ = 0;
  std::uint64_t gateSerial_ = 0;

  // Window <-> decoder, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the decoder waits on it for commands
  std::deque<Command> commands_;
  bool quit_ = false;
  Segment segment_;

  // Written by the window, read by the audio callback (and the decoder).
  std::atomic<bool> outputOn_{false};  // playing, not paused or stopped
  std::atomic<float> volume_{1.0f};
  // Written by the window: the serial of the last command that must flush the ring. Until the
  // decoder has flushed for it, the callback plays silence instead of stale frames.
  std::atomic<std::uint64_t> gate_{0};
  // Written by the decoder, read by the callback: the gate serial handled so far, and the flush
  // mark (frames before it are dropped unplayed). The mark is stored before the serial.
  std::atomic<std::uint64_t> flushedSerial_{0};
  std::atomic<std::uint64_t> discardBefore_{0};

  // Decoder thread pushes, audio callback pops.
  SampleRing ring_;

  // Decoder thread only.
  Mp3Decoder decoder_;
  SdlAudioDevice device_;
  _SDL_AudioStream* stream_ = nullptr;  // converts the file's format to the device's
  bool streamNeedsRenew_ = false;       // the file changed format: replace the stream once drained
  std::vector<float> input_;            // decoded frames not yet given to the stream
  std::vector<float> output_;           // device frames not yet in the ring
  std::size_t outputDone_ = 0;          // frames of output_ already pushed
  bool decodeDone_ = false;             // the decoder has given its last frame
  bool streamFlushed_ = false;          // ... and the stream has been told so
  int decoderRateOfStream_ = 0;         // the input format stream_ was made for
  int streamChannels_ = 0;
  std::uint64_t streamInputFrames_ = 0;   // file frames put into stream_
  std::uint64_t streamOutputFrames_ = 0;  // device frames taken out of it
  FileState fileState_ = FileState::None;
  std::uint64_t fileEnd_ = 0;  // ring frame just past the current file's last frame
  std::string path_;
  std::uint64_t decoderPositionSerial_ = 0;

  std::thread thread_;  // started last, joined by the destructor
};

}  // namespace ravnel
