#include "app/remembered_settings_keeper.h"

#include "app/remembered_settings.h"
#include "platform/patience.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace ravnel {

using Clock = std::chrono::steady_clock;

// A run of changes closer together than this is written once, after the last.
constexpr std::chrono::milliseconds kSettle{300};

// Between the window's thread and the keeper's; every field after `mutex` is under it.
struct SettingsKeeper::Shared {
  explicit Shared(QString file) : path(std::move(file)) {}
  const QString path;
  std::mutex mutex;
  std::condition_variable wake;
  std::optional<double> stored;  // set by the keeper once the file has been read
  std::optional<double> pending;
  Clock::time_point changedAt;
  std::uint64_t asked = 0;    // serial of the latest value given (window)
  std::uint64_t written = 0;  // serial of the latest value written (keeper)
  bool hurry = false;         // write now, without letting changes settle
  bool closing = false;
  bool finished = false;  // the keeper's loop has returned
};

namespace {

void keep(const std::shared_ptr<SettingsKeeper::Shared>& shared) {
  const RememberedSettings file(shared->path);
  const double stored = file.volume();
  std::unique_lock lock(shared->mutex);
  shared->stored = stored;
  shared->wake.notify_all();
  for (;;) {
    shared->wake.wait(lock, [&] { return shared->pending || shared->closing; });
    if (!shared->pending) break;
    while (!shared->hurry && !shared->closing && Clock::now() < shared->changedAt + kSettle)
      shared->wake.wait_until(lock, shared->changedAt + kSettle);
    const double volume = *shared->pending;
    const std::uint64_t serial = shared->asked;
    shared->pending.reset();
    shared->hurry = false;
    lock.unlock();
    file.saveVolume(volume);  // a file that cannot be written is passed by, as at every start
    lock.lock();
    shared->written = serial;
    shared->wake.notify_all();
  }
  shared->finished = true;
  shared->wake.notify_all();
}

}  // namespace

SettingsKeeper::SettingsKeeper(QString path)
    : shared_(std::make_shared<Shared>(std::move(path))), thread_([shared = shared_] { keep(shared); }) {}

SettingsKeeper::~SettingsKeeper() {
  if (!gaveUp_) flush(patience::kSettingsFile);
  std::unique_lock lock(shared_->mutex);
  shared_->closing = true;
  shared_->wake.notify_all();
  const bool ended = shared_->wake.wait_for(lock, std::chrono::milliseconds(50), [&] { return shared_->finished; });
  lock.unlock();
  if (ended)
    thread_.join();
  else
    thread_.detach();  // held by the file: it touches only its own shared state if it ever returns
}

double SettingsKeeper::volume(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  shared_->wake.wait_for(lock, limit, [&] { return shared_->stored.has_value(); });
  return shared_->stored.value_or(1.0);
}

void SettingsKeeper::remember(double volume) {
  const std::lock_guard lock(shared_->mutex);
  shared_->pending = volume;
  shared_->changedAt = Clock::now();
  ++shared_->asked;
  shared_->wake.notify_all();
}

bool SettingsKeeper::flush(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  if (shared_->written == shared_->asked) return true;
  shared_->hurry = true;
  shared_->wake.notify_all();
  gaveUp_ = !shared_->wake.wait_for(lock, limit, [&] { return shared_->written == shared_->asked; });
  return !gaveUp_;
}

}  // namespace ravnel
