#pragma once
// The sound server's own client: PulseAudio's API, which PipeWire's desktop sessions serve too.
// The connection (pulse_connection.h) runs every callback on libpulse's loop thread; nothing here
// waits on the server: a call from the window or the decoder takes the loop's lock only to queue
// a request (the loop's callbacks never block while they hold it). The stream keeps a long buffer
// while it plays, asks for audio in large pieces, is corked when paused and flushed when what it
// holds is stale, and tells how much of what it took is still to be heard. A stream lost with its
// server is said so (Health::Lost), and so is a server that answers again (Health::Back).
//
// The loop's side (the stream's callbacks, its making and its position) is pulse_stream.cpp;
// the decoder's and the window's side is pulse_output.cpp.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/audio_engine_options.h"
#include "platform/audio/output/audio_output.h"
#include "platform/audio/output/pulse_connection.h"

struct pa_stream;

namespace ravnel {

struct PulseOutputOptions {
  double bufferSeconds = 1.5;   // what the stream holds while playing steadily
  double requestSeconds = 0.4;  // the least the server asks for at a time
  double startSeconds = 0.02;   // what it must hold before it starts after a flush
  PulseClientNames names;
};

class PulseOutput final : public AudioOutput, private PulseConnection::Listener {
 public:
  using Server = PulseConnection::Server;
  static constexpr std::chrono::milliseconds kAnswerTime = PulseConnection::kAnswerTime;

  // Starts the main loop and the connection; returns at once.
  explicit PulseOutput(PulseOutputOptions options = {});
  ~PulseOutput() override;
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Any thread.
  Server server() const { return connection_.server(); }
  // Decoder thread: the server's state once it has answered, been found absent or kAnswerTime
  // has passed since the connection began, whichever is first.
  Server awaitServer() { return connection_.awaitServer(); }

  // Waits for the server as awaitServer() does, and refuses when there is none; else the stream
  // is made once the server answers (at once when it already has).
  std::string open(int rate, Playout& source) override;
  void close() override;
  bool isOpen() const override;
  int rate() const override { return rate_; }
  void start() override;
  void pause() override;
  void flush() override;
  void drain() override;
  void framesReady() override;
  void setMediaName(const std::string& name) override;
  std::uint64_t heardFrame() const override;
  std::uint64_t committedFrame() const override;
  // Stalled while it plays and the server has left a request unanswered for kStallTime (or has
  // not answered the connection); Lost once when the server went away with the stream; Back once
  // when a server answers again after that.
  Health health() override;
  bool watchesForReturn() const override { return true; }

  // The loop's callbacks, on its thread with its lock held (and callbackLock()).
  std::recursive_mutex& callbackLock() const { return connection_.lock(); }
  void streamChanged();
  void writeWanted();
  void timingAnswered();
  void ranDry();
  void suspendedChanged();

 private:
  using Locked = PulseConnection::Locked;
  struct Position {
    std::uint64_t heard = 0;
    std::uint64_t committed = 0;
  };
  // With the loop's lock held.
  void serverReady() override;
  void serverGone() override;
  void makeStream();
  void dropStream();
  Position position() const;
  void wakeDecoder() const;

  const PulseOutputOptions options_;

  // Under the loop's lock and the connection's own (its callbacks, and any thread that takes
  // them).
  pa_stream* stream_ = nullptr;
  Playout* source_ = nullptr;  // set by the first open, the same for good
  bool open_ = false;          // the decoder wants a stream
  bool playing_ = false;       // uncorked, as the window last said
  bool streamReady_ = false;
  // The server wanted more than the ring had: write when frames come. Read without the lock.
  std::atomic<bool> starving_{false};
  bool lost_ = false;                                 // a stream was lost with its server; Back when one answers
  bool lostToSay_ = false;                            // Lost not yet said by health()
  bool backToSay_ = false;                            // Back not yet said by health()
  bool timingAsked_ = false;                          // a timing request of ours is out
  std::chrono::steady_clock::time_point answeredAt_;  // the server's last answer on the stream
  std::chrono::steady_clock::time_point startedAt_;   // the window's last start
  bool suspended_ = false;                            // the sink under the stream is suspended
  std::chrono::steady_clock::time_point suspendedAt_;
  bool dry_ = false;  // everything written has gone to the sink, at dryAt_, dryLeft_ still to play
  std::chrono::steady_clock::time_point dryAt_;
  std::uint64_t dryLeft_ = 0;  // microseconds
  std::string mediaName_;
  mutable Position last_;  // the last position the server's timing gave
  int rate_ = 0;

  // Last: its loop is stopped (by the destructor, first of all) before anything above goes.
  PulseConnection connection_;
};

// The sound server's stream, as the list of outputs makes it; nothing when SDL_AUDIODRIVER names
// one of SDL's own drivers (the disk driver of the tests, say) other than the sound server's.
std::unique_ptr<AudioOutput> makePulseOutput(const AudioEngineOptions& options);

}  // namespace ravnel
