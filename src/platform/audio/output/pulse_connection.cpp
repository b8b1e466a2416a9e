#include "platform/audio/output/pulse_connection.h"

#include <pulse/pulseaudio.h>

#include <utility>

namespace ravnel {
namespace {

using Clock = std::chrono::steady_clock;

// How soon a server that went away (or was never there) is looked for again.
constexpr pa_usec_t kReconnectUsec = 1000 * PA_USEC_PER_MSEC;

// Each callback also takes the connection's own lock (see PulseConnection::lock_).
template <void (PulseConnection::*method)()>
void call(void* user) {
  auto* self = static_cast<PulseConnection*>(user);
  std::lock_guard lock(self->lock());
  (self->*method)();
}
void onContext(pa_context*, void* user) { call<&PulseConnection::contextChanged>(user); }
void onReconnect(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user) {
  call<&PulseConnection::reconnectDue>(user);
}
void onAttempt(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user) {
  call<&PulseConnection::attemptDue>(user);
}

}  // namespace

PulseConnection::Locked::Locked(const PulseConnection& connection) : loop_(connection.loop_), own_(connection.lock_) {
  if (loop_) pa_threaded_mainloop_lock(loop_);
  own_.lock();
}

PulseConnection::Locked::~Locked() {
  own_.unlock();
  if (loop_) pa_threaded_mainloop_unlock(loop_);
}

PulseConnection::PulseConnection(PulseClientNames names, Listener& listener)
    : listener_(listener), names_(std::move(names)) {
  connectingSince_ = Clock::now();
  loop_ = pa_threaded_mainloop_new();
  // Named before it starts: once running, the name would go to the calling thread instead.
  if (loop_) pa_threaded_mainloop_set_name(loop_, "sound server");
  if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) {
    if (loop_) pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    setServer(Server::Absent);
    return;
  }
  Locked lock(*this);
  connect();
}

void PulseConnection::shutDown() {
  if (!loop_) return;
  {
    Locked lock(*this);
    dropContext();
    if (reconnect_) pa_threaded_mainloop_get_api(loop_)->time_free(reconnect_);
    reconnect_ = nullptr;
  }
  pa_threaded_mainloop_stop(loop_);  // the loop's thread never waits on the server: it ends at once
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

pa_context* PulseConnection::readyContext() const {
  return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY ? context_ : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The server's state

void PulseConnection::setServer(Server server) {
  {
    std::lock_guard lock(stateMutex_);
    server_ = server;
    if (server == Server::Connecting) connectingSince_ = Clock::now();
  }
  stateChanged_.notify_all();
}

PulseConnection::Server PulseConnection::server() const {
  std::lock_guard lock(stateMutex_);
  if (server_ == Server::Connecting && Clock::now() - connectingSince_ >= kAnswerTime) return Server::Silent;
  return server_;
}

PulseConnection::Server PulseConnection::awaitServer() {
  {
    std::unique_lock lock(stateMutex_);
    stateChanged_.wait_until(lock, connectingSince_ + kAnswerTime, [&] { return server_ != Server::Connecting; });
  }
  return server();
}

// ---------------------------------------------------------------------------------------------
// The loop's side, with its lock held

void PulseConnection::connect() {
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, names_.applicationName.c_str());
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, names_.applicationId.c_str());
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, names_.applicationId.c_str());
  context_ =
      pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), names_.applicationName.c_str(), properties);
  pa_proplist_free(properties);
  // A retry after an attempt that went unanswered stays Silent: the server is still not heard.
  if (!unanswered_) setServer(Server::Connecting);
  if (context_) {
    pa_context_set_state_callback(context_, &onContext, this);
    // Never a server of our own: one that is not running is not to be started by a music player.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
      pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
      struct timeval when {};
      pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(kAttemptTime.count()) * PA_USEC_PER_MSEC);
      attempt_ = api->time_new(api, &when, &onAttempt, this);
      return;
    }
  }
  unanswered_ = false;
  dropContext();
  setServer(Server::Absent);
  reconnectLater();
}

void PulseConnection::reconnectLater() {
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  struct timeval when {};
  pa_timeval_add(pa_gettimeofday(&when), kReconnectUsec);
  if (reconnect_)
    api->time_restart(reconnect_, &when);
  else
    reconnect_ = api->time_new(api, &when, &onReconnect, this);
}

void PulseConnection::reconnectDue() {
  pa_threaded_mainloop_get_api(loop_)->time_free(reconnect_);
  reconnect_ = nullptr;
  if (!context_) connect();
}

void PulseConnection::endAttempt() {
  if (attempt_) pa_threaded_mainloop_get_api(loop_)->time_free(attempt_);
  attempt_ = nullptr;
}

// The server took the connection and has said nothing since: drop it and ask again later.
void PulseConnection::attemptDue() {
  endAttempt();
  if (!context_ || pa_context_get_state(context_) == PA_CONTEXT_READY) return;
  dropContext();
  unanswered_ = true;
  reconnectLater();
}

void PulseConnection::dropContext() {
  endAttempt();
  if (!context_) return;
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

void PulseConnection::contextChanged() {
  if (!context_) return;
  switch (pa_context_get_state(context_)) {
    case PA_CONTEXT_READY:
      endAttempt();
      unanswered_ = false;
      setServer(Server::Ready);
      listener_.serverReady();
      return;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      listener_.serverGone();
      dropContext();
      unanswered_ = false;
      setServer(Server::Absent);
      reconnectLater();
      return;
    default:
      return;
  }
}

}  // namespace ravnel
