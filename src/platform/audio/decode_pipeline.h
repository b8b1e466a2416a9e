#pragma once
// The engine's decoder thread: takes the window's commands, opens files, decodes them, sends their
// frames through the format stage into the ring, opens the output, and notices where files end and
// how the output is. What it has to say goes back through Reports, called on this thread.
//
// decode_pipeline.cpp holds the thread's loop and the commands, decode_pump.cpp the way from the
// decoder into the ring, decode_checks.cpp what is looked at between turns (a file's end, the
// output's health, a lying length).
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_engine_options.h"
#include "platform/audio/format_converter.h"
#include "platform/audio/length_scan.h"
#include "platform/audio/mp3_decoder.h"
#include "platform/audio/output/audio_output.h"
#include "platform/audio/playout.h"

namespace ravnel {

class DecodePipeline {
 public:
  // The serials are the window's (see AudioEngine); each command carries them as they were sent.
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

  // Called on the decoder thread, each with the serial of the command it answers.
  class Reports {
   public:
    virtual void opened(std::uint64_t openSerial, double duration) = 0;
    virtual void openFailed(std::uint64_t openSerial, std::string text) = 0;
    virtual void deviceFailed(std::uint64_t commandSerial, std::string text) = 0;
    virtual void decodeFailed(std::uint64_t positionSerial, std::string text) = 0;
    // A read of the file (its open, or as it plays) has not answered for a while (a share whose
    // drive sleeps, or whose server has gone): true while the decoder waits for it, false once
    // the wait is over. Nothing is given up for it; the file plays on when the read answers.
    virtual void fileWaiting(std::uint64_t openSerial, bool waiting) = 0;
    virtual void endOfStream(std::uint64_t positionSerial) = 0;
    virtual void drained(std::uint64_t positionSerial) = 0;
    // The file's length is not what its header said (see checkLength).
    virtual void lengthFound(std::uint64_t openSerial, double seconds) = 0;
    // The output took no audio for a while as it played; it may come back (resumed).
    virtual void deviceStalled() = 0;
    virtual void deviceResumed() = 0;
    // The output is gone and has been closed; the next Play opens it again.
    virtual void deviceLost() = 0;
    // The output that was lost answers again: a Play now goes on.
    virtual void deviceBack() = 0;

   protected:
    ~Reports() = default;
  };

  // Starts the thread. `playout`, `output` and `reports` must outlive the pipeline.
  DecodePipeline(const AudioEngineOptions& options, Playout& playout, AudioOutput& output, Reports& reports);
  ~DecodePipeline() { quit(); }
  DecodePipeline(const DecodePipeline&) = delete;
  DecodePipeline& operator=(const DecodePipeline&) = delete;

  // Window thread.
  void send(Command command);
  Segment segment() const;
  // Closes the output and the file and joins the thread; the output has stopped for good after.
  void quit();

 private:
  enum class FileState {
    None,         // no file open
    Decoding,     // frames still to come
    Finished,     // every frame is in the ring
    EndReported,  // EndOfStream posted; its tail is playing
    Drained,      // the tail has played out
  };

  // Decoder thread.
  void run();
  void handle(const Command& command);
  void handleOpen(const Command& command);
  void handleSeek(const Command& command, double seconds);
  void handlePlay(const Command& command);
  // Opens path_; `announce`: reports it opened (not for a file opened again after a give-up).
  bool openFile(std::uint64_t openSerial, bool announce = true);
  bool ensureOutput(std::uint64_t commandSerial);
  void flushRing();
  void closeFile(bool keepHeldStream = false);
  void releaseConverter();
  void setSegment(std::uint64_t positionSerial, double baseSeconds, std::uint64_t startFrame);
  bool pump();
  bool pumpDirect();
  bool passOverStaleFrames();
  // The decoder failed or ran out: what it gave still plays, and a failure is reported.
  void stopDecoding(Mp3Decoder::Result result);
  // A read that waits gives up for these: a command that drops or rewinds the file, or quitting.
  bool commandWaitsOnFile() const;
  // The file was given up for such a command: closed. True when it was.
  bool dropLostFile();
  void checkEnd();
  void checkOutput();
  void checkLength();
  std::string cannotPlay(const std::string& reason) const;
  // How many output frames the decoder keeps queued in the ring.
  std::size_t bufferedFrames() const;

  static constexpr std::size_t kDecodeFrames = 4096;  // frames asked of the decoder per read
  static constexpr std::size_t kPushFrames = 8192;    // output frames taken from the converter per step

  // Set in the constructor, then only read.
  const AudioEngineOptions options_;
  Playout& playout_;
  AudioOutput& output_;  // opened and closed here; started, paused and flushed by the window
  Reports& reports_;

  // Window <-> decoder, under mutex_.
  mutable std::mutex mutex_;
  std::deque<Command> commands_;
  bool quit_ = false;
  Segment segment_;

  // Decoder thread only.
  Mp3Decoder decoder_{[this] { return commandWaitsOnFile(); },
                      [this](bool late) { reports_.fileWaiting(openSerial_, late); }};
  FormatConverter converter_;         // the file's format to the output's
  bool converterNeedsRenew_ = false;  // the file changed format: replace the stream once drained
  bool converterHeld_ = false;        // the file's input is all in converter_, its last frames held back
  std::vector<float> input_;          // decoded frames not yet given to the converter
  std::vector<float> converted_;      // output frames not yet in the ring
  std::size_t convertedDone_ = 0;     // frames of converted_ already pushed
  bool decodeDone_ = false;           // the decoder has given its last frame
  FileState fileState_ = FileState::None;
  std::uint64_t fileEnd_ = 0;  // ring frame just past the current file's last frame (maybe not yet in it)
  std::string path_;
  std::uint64_t positionSerial_ = 0;        // of the command that set where the decoder is
  std::uint64_t openSerial_ = 0;            // of the command that opened the current file
  double statedLength_ = 0.0;               // what the file's header says, in seconds
  bool lengthSettled_ = false;              // the header proved right, or the true length was reported
  std::unique_ptr<LengthScan> lengthScan_;  // running once decoding has passed the stated length
  bool outputStalled_ = false;              // reported stalled, not yet resumed
  bool droppedForCommand_ = false;          // closed for a command a read gave way to, not for a fault

  std::thread thread_;  // started last, joined by quit()
};

}  // namespace ravnel
