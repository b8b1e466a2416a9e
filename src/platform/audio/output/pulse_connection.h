#pragma once
// The connection to the sound server: libpulse's threaded main loop, which runs every callback on
// a thread of its own, and the context on it. It never starts a server of its own; a server that
// went away, or was never there, is looked for again a second later, as is one that has not
// answered a connection within kAttemptTime; its listener (the stream's side, PulseOutput) hears
// when a server answers and when it goes.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/patience.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_time_event;

namespace ravnel {

struct PulseClientNames {
  std::string applicationName = "Ravnel Player";
  std::string applicationId = "io.github.ravnel.Player";  // also the icon's name
};

class PulseConnection {
 public:
  enum class Server {
    Connecting,  // asked, no answer yet (for at most kAnswerTime)
    Ready,
    Absent,  // none to be found: refused, or no socket at all
    Silent,  // a socket that takes the connection but has not answered in kAnswerTime (stopped)
  };
  static constexpr std::chrono::milliseconds kAnswerTime = patience::kSoundServerAnswer;
  static constexpr std::chrono::milliseconds kAttemptTime = patience::kSoundServerAttempt;

  // On the loop's thread, with its lock held (and lock()).
  class Listener {
   public:
    virtual void serverReady() = 0;
    virtual void serverGone() = 0;  // the context is gone; so is any stream made on it

   protected:
    ~Listener() = default;
  };

  // Starts the main loop and the connection; returns at once.
  PulseConnection(PulseClientNames names, Listener& listener);
  ~PulseConnection() { shutDown(); }
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Drops the context and ends the loop's thread (at once: it never waits on the server). No
  // callback runs after this returns. The listener calls it before its own state goes.
  void shutDown();
  // Whether there is a loop at all (libpulse could start one).
  bool running() const { return loop_ != nullptr; }

  // Any thread.
  Server server() const;
  // The server's state once it has answered, been found absent or kAnswerTime has passed since
  // the connection began, whichever is first.
  Server awaitServer();

  // Holds the main loop's lock, then the connection's own, for a scope (any thread but the loop's).
  class Locked {
   public:
    explicit Locked(const PulseConnection& connection);
    ~Locked();
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    pa_threaded_mainloop* loop_;
    std::recursive_mutex& own_;
  };

  // Under the locks: the context, when the server has answered it; else nullptr.
  pa_context* readyContext() const;
  pa_threaded_mainloop* loop() const { return loop_; }

  // The loop's callbacks, on its thread with its lock held (and lock()).
  std::recursive_mutex& lock() const { return lock_; }
  void contextChanged();
  void reconnectDue();
  void attemptDue();

 private:
  // With the loop's lock held.
  void connect();
  void reconnectLater();
  void endAttempt();
  void dropContext();
  void setServer(Server server);

  Listener& listener_;
  const PulseClientNames names_;
  pa_threaded_mainloop* loop_ = nullptr;
  // Taken inside the loop's lock wherever that is held: libpulse's own lock is invisible to
  // ThreadSanitizer, this one says the same to it. Recursive: a call into libpulse may run a
  // callback at once, on the calling thread.
  mutable std::recursive_mutex lock_;

  // Under the loop's lock and lock_.
  pa_context* context_ = nullptr;
  pa_time_event* reconnect_ = nullptr;  // a new attempt, a second after the last one failed
  pa_time_event* attempt_ = nullptr;    // the end of the present attempt's patience
  bool unanswered_ = false;             // the last attempt was given up unanswered: still Silent

  // The server's state, for the decoder's wait (under stateMutex_, not the loop's lock).
  mutable std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  Server server_ = Server::Connecting;
  std::chrono::steady_clock::time_point connectingSince_;
};

}  // namespace ravnel
