#pragma once
// The engine's decoder thread: takes the window's commands, opens files, decodes them, sends their
// frames through the format stage into the ring, opens the device, and notices where files end.
// What it has to say goes back through Reports, called on this thread.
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
#include "platform/audio/playout.h"
#include "platform/audio/sdl_audio_device.h"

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
    // The file stopped answering as it played (a hung share): it has been closed, left to its
    // reader; it did not end, so nothing follows it.
    virtual void fileStalled(std::uint64_t positionSerial, std::string text) = 0;
    virtual void endOfStream(std::uint64_t positionSerial) = 0;
    virtual void drained(std::uint64_t positionSerial) = 0;
    // The file's length is not what its header said (see checkLength).
    virtual void lengthFound(std::uint64_t openSerial, double seconds) = 0;
    // The device took no audio for a while as it played; it may come back (resumed).
    virtual void deviceStalled() = 0;
    virtual void deviceResumed() = 0;
    // The device is gone and has been closed; the next Play opens one again.
    virtual void deviceLost() = 0;

   protected:
    ~Reports() = default;
  };

  // Starts the thread. `playout` and `reports` must outlive the pipeline.
  DecodePipeline(const AudioEngineOptions& options, Playout& playout, Reports& reports);
  ~DecodePipeline() { quit(); }
  DecodePipeline(const DecodePipeline&) = delete;
  DecodePipeline& operator=(const DecodePipeline&) = delete;

  // Window thread.
  void send(Command command);
  Segment segment() const;
  // Closes the device and the file and joins the thread; the callback has stopped for good after.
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
  bool openFile(std::uint64_t openSerial);
  bool ensureDevice(std::uint64_t commandSerial);
  void flushRing();
  void closeFile(bool keepHeldStream = false);
  void releaseConverter();
  void setSegment(std::uint64_t positionSerial, double baseSeconds, std::uint64_t startFrame);
  bool pump();
  bool pumpDirect();
  // The decoder failed or ran out: what it gave still plays, and a failure is reported.
  void stopDecoding(Mp3Decoder::Result result);
  // A read that waits gives up for these: a command that drops or rewinds the file, or quitting.
  bool commandWaitsOnFile() const;
  // The file stopped answering, or was given up for such a command: closed, and the former
  // reported. True when either happened.
  bool dropLostFile();
  void checkEnd();
  void checkDevice();
  void checkLength();
  std::string cannotPlay(const std::string& reason) const;

  // Set in the constructor, then only read.
  const AudioEngineOptions options_;
  Playout& playout_;
  Reports& reports_;

  // Window <-> decoder, under mutex_.
  mutable std::mutex mutex_;
  std::deque<Command> commands_;
  bool quit_ = false;
  Segment segment_;

  // Decoder thread only.
  Mp3Decoder decoder_{[this] { return commandWaitsOnFile(); }};
  SdlAudioDevice device_;
  FormatConverter converter_;         // the file's format to the device's
  bool converterNeedsRenew_ = false;  // the file changed format: replace the stream once drained
  bool converterHeld_ = false;        // the file's input is all in converter_, its last frames held back
  std::vector<float> input_;          // decoded frames not yet given to the converter
  std::vector<float> output_;         // device frames not yet in the ring
  std::size_t outputDone_ = 0;        // frames of output_ already pushed
  bool decodeDone_ = false;           // the decoder has given its last frame
  FileState fileState_ = FileState::None;
  std::uint64_t fileEnd_ = 0;  // ring frame just past the current file's last frame (maybe not yet in it)
  std::string path_;
  std::uint64_t positionSerial_ = 0;                      // of the command that set where the decoder is
  std::uint64_t openSerial_ = 0;                          // of the command that opened the current file
  double statedLength_ = 0.0;                             // what the file's header says, in seconds
  bool lengthSettled_ = false;                            // the header proved right, or the true length was reported
  std::unique_ptr<LengthScan> lengthScan_;                // running once decoding has passed the stated length
  std::uint64_t deviceCalls_ = 0;                         // the device's callbacks when last looked at
  std::chrono::steady_clock::time_point deviceCalledAt_;  // ... and when that count last moved
  bool deviceStalled_ = false;                            // reported stalled, not yet resumed

  std::thread thread_;  // started last, joined by quit()
};

}  // namespace ravnel
