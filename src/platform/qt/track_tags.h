#pragma once
// The tags of the files the window shows, read on a worker thread and kept for the window.
#include "platform/audio/mp3_tags.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ravnel {

class TrackTags : public QObject {
  Q_OBJECT
 public:
  explicit TrackTags(QObject* parent = nullptr);
  ~TrackTags() override;  // ends a read under way (at once if it waits on the file); its result is dropped

  // The tags of path when they have been read (nullptr when the file has none to give, or they
  // are not read yet: then a read starts, and ready follows).
  const Mp3Tags* find(const std::string& path);
  bool known(const std::string& path) const { return read_.count(path) > 0; }

 signals:
  void ready(const QString& path);

 private:
  static constexpr std::size_t kKept = 2000;  // plenty for hovering; when full, read afresh
  // Both on the window's thread only; the worker sees nothing but its copy of the path.
  std::unordered_map<std::string, std::optional<Mp3Tags>> read_;
  std::unordered_set<std::string> reading_;
  std::atomic<bool> closing_{false};  // set by the destructor (window), read by the worker
  QThreadPool pool_;
};

}  // namespace ravnel
