#include "platform/qt/track_tags.h"

#include "platform/qt/post_to_thread.h"

namespace ravnel {

TrackTags::TrackTags(QObject* parent) : QObject(parent) {
  pool_.setMaxThreadCount(1);  // one file at a time: a scan reads it whole
}

TrackTags::~TrackTags() {
  closing_.store(true);
  pool_.clear();
  pool_.waitForDone();
}

const Mp3Tags* TrackTags::find(const std::string& path) {
  if (const auto it = read_.find(path); it != read_.end()) return it->second ? &*it->second : nullptr;
  if (reading_.insert(path).second) {
    pool_.start([this, path] {
      // A read waiting on a hung share gives up when the program ends, instead of holding it.
      std::optional<Mp3Tags> tags = readMp3Tags(path, [this] { return closing_.load(); });
      // Dropped if this object is gone by then (its destructor waits for this task).
      postToThreadOf(this, [this, path, tags = std::move(tags)]() mutable {
        reading_.erase(path);
        if (read_.size() >= kKept) read_.clear();
        read_.emplace(path, std::move(tags));
        emit ready(QString::fromStdString(path));
      });
    });
  }
  return nullptr;
}

}  // namespace ravnel
