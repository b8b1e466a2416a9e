#pragma once
// The sound server's own client: PulseAudio's API, which PipeWire's desktop sessions serve too.
// libpulse's threaded main loop runs every callback on a thread of its own; nothing here waits on
// the server: a call from the window or the decoder takes the loop's lock only to queue a request
// (the loop's callbacks never block while they hold it). The stream keeps a long buffer while it
// plays, asks for audio in large pieces, is corked when paused and flushed when what it holds is
// stale, and tells how much of what it took is still to be heard. It never starts a server of its
// own; a server that dies is looked for again every half second, and one that comes back is said
// so (Health::Back).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/audio/output/audio_output.h"
#include "platform/patience.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;

namespace ravnel {

struct PulseOutputOptions {
  double bufferSeconds = 1.5;   // what the stream holds while playing steadily
  double requestSeconds = 0.4;  // the least the server asks for at a time
  double startSeconds = 0.02;   // what it must hold before it starts after a flush
  std::string applicationName = "Ravnel Player";
  std::string applicationId = "io.github.ravnel.Player";  // also the icon's name
};

class PulseOutput final : public AudioOutput {
 public:
  enum class Server {
    Connecting,  // asked, no answer yet (for at most kAnswerTime)
    Ready,
    Absent,  // none to be found: refused, or no socket at all
    Silent,  // a socket that takes the connection but has not answered in kAnswerTime (stopped)
  };
  static constexpr std::chrono::milliseconds kAnswerTime = patience::kSoundServerAnswer;

  // Starts the main loop and the connection; returns at once.
  explicit PulseOutput(PulseOutputOptions options = {});
  ~PulseOutput() override;
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Any thread.
  Server server() const;
  // Decoder thread: the server's state once it has answered, been found absent or kAnswerTime
  // has passed since the connection began, whichever is first.
  Server awaitServer();

  // The stream is made once the server answers (at once when it already has).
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

  // The loop's callbacks, on its thread with its lock held (and callbackLock()).
  std::recursive_mutex& callbackLock() const { return lock_; }
  void contextChanged();
  void streamChanged();
  void writeWanted();
  void timingAnswered();
  void ranDry();
  void reconnectDue();

 private:
  class Locked;
  struct Position {
    std::uint64_t heard = 0;
    std::uint64_t committed = 0;
  };
  // With the loop's lock held.
  void connect();
  void reconnectLater();
  void dropContext();
  void makeStream();
  void dropStream();
  Position position() const;
  void setServer(Server server);
  void wakeDecoder() const;

  const PulseOutputOptions options_;
  pa_threaded_mainloop* loop_ = nullptr;
  // Taken inside the loop's lock wherever that is held: libpulse's own lock is invisible to
  // ThreadSanitizer, this one says the same to it. Recursive: a call into libpulse may run a
  // callback at once, on the calling thread.
  mutable std::recursive_mutex lock_;

  // Under the loop's lock and lock_ (its callbacks, and any thread that takes them).
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* reconnect_ = nullptr;
  Playout* source_ = nullptr;  // set by the first open, the same for good
  bool open_ = false;          // the decoder wants a stream
  bool playing_ = false;       // uncorked, as the window last said
  bool streamReady_ = false;
  // The server wanted more than the ring had: write when frames come. Read without the lock.
  std::atomic<bool> starving_{false};
  bool everReady_ = false;
  bool lost_ = false;                                 // a stream was lost with its server; Back when one answers
  bool lostToSay_ = false;                            // Lost not yet said by health()
  bool backToSay_ = false;                            // Back not yet said by health()
  bool timingAsked_ = false;                          // a timing request of ours is out
  std::chrono::steady_clock::time_point answeredAt_;  // the server's last answer on the stream
  bool dry_ = false;  // everything written has gone to the sink, at dryAt_, dryLeft_ still to play
  std::chrono::steady_clock::time_point dryAt_;
  std::uint64_t dryLeft_ = 0;  // microseconds
  std::string mediaName_;
  mutable Position last_;  // the last position the server's timing gave
  int rate_ = 0;

  // The server's state, for the decoder's wait (under stateMutex_, not the loop's lock).
  mutable std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  Server server_ = Server::Connecting;
  std::chrono::steady_clock::time_point connectingSince_;
};

}  // namespace ravnel
