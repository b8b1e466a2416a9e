#pragma once
// What the player remembers, read and written on a thread of its own: the settings file may be on
// a home share that has stopped answering, and neither the window nor the program's end waits on
// it for more than a bounded while.
#include <QString>

#include <chrono>
#include <memory>
#include <thread>

namespace ravnel {

class SettingsKeeper {
 public:
  explicit SettingsKeeper(QString path);  // starts reading the file at once
  // Writes what is left, waiting for it at most `patience` (what flush does), then leaves a thread
  // still held by the file behind.
  ~SettingsKeeper();
  SettingsKeeper(const SettingsKeeper&) = delete;
  SettingsKeeper& operator=(const SettingsKeeper&) = delete;

  // The stored volume, waiting for the file at most `limit`: full volume when it has not
  // answered by then, or holds none.
  double volume(std::chrono::milliseconds limit);
  // Returns at once. The latest volume is written once it has stood still for a moment (a drag of
  // the slider is one write), or at flush.
  void remember(double volume);
  // Writes what is still to be written now and waits for it at most `limit`; true once written.
  bool flush(std::chrono::milliseconds limit);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  bool gaveUp_ = false;  // a flush found the file not answering: the end does not wait on it again
};

}  // namespace ravnel
