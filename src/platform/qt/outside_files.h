#pragma once
// Files handed to the player from outside the window (the command line, a file manager, the
// desktop's media controls, a drop): URLs decoded, M3U lists read for their entries, folders
// walked, each file checked. The checks read the disk, so a batch is worked through off the
// window's thread.
#include <QObject>
#include <QStringList>

#include "platform/patience.h"
#include "platform/qt/outside_calls.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ravnel {

class OutsideFileChecker;

struct OutsideFiles {
  std::vector<std::string> playable;  // files to add, in the order given
  std::size_t checked = 0;            // how many of them, from the first, proved MP3 files; the rest
                                      // had not answered their check, which goes on after they are added
  std::vector<std::string> problems;  // "Cannot open NAME: why", one for each thing refused
  int notAdded = 0;                   // files left unread because the room was taken
};

// What a batch's thread and the window share while the batch works: the batch says what it has
// begun on, the window looks whether it is getting on, and may tell it to stop.
class BatchWatch {
 public:
  // Batch's thread: begins on name, a "file", "playlist" or "folder".
  void now(std::string_view name, const char* kind);
  void step() { steps_.fetch_add(1, std::memory_order_relaxed); }
  // Window: whether anything was begun since the last look.
  bool gettingOn();
  // "Cannot open NAME: the folder has not answered for 3 seconds", for what it is on now.
  std::string lateMessage(std::chrono::milliseconds waited) const;
  void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }

 private:
  std::atomic<std::uint64_t> steps_{0};
  std::uint64_t seen_ = 0;  // window's thread only
  std::atomic<bool> stopped_{false};
  mutable std::mutex mutex_;  // guards the two below
  std::string name_;
  const char* kind_ = "file";
};

// How a batch is worked through: told of by watch, its MP3 checks waited for only so long by
// checker (each is waited for whole without one).
struct BatchWork {
  BatchWatch* watch = nullptr;
  OutsideFileChecker* checker = nullptr;
  std::chrono::milliseconds checkPatience = patience::kOutsideCheck;
};

// A command-line argument as the file: URL handed on. A name that cannot be read as a URL, or that
// names a file found at once, is a path (a relative one taken from currentFolder, its bytes kept);
// any other argument stays the URL it is, to be checked (and perhaps refused) where it is opened.
// Only a name that reads as a URL is looked for on the disk, for at most 200 ms.
std::string uriForArgument(const std::string& argument, const std::string& currentFolder);

// Each text a file: URL or an absolute path: an MP3 file, an M3U list, or a folder, whose MP3
// files below are taken in path order (catalogue/path_order_walk.h). Reads the disk; runs on any
// thread. Once `room` files are playable, the rest (also a list's remaining entries and a
// folder's remaining files) are counted in notAdded, not read.
OutsideFiles checkOutsideFiles(const std::vector<std::string>& urisOrPaths,
                               std::size_t room = std::numeric_limits<std::size_t>::max(), BatchWork work = {});

// The status-line sentence for a batch's problems: the first, and how many more there were.
std::string problemSummary(const std::vector<std::string>& problems);

// Checks each batch on a thread of its own and hands the result to done on the thread that owns
// this object, in the order the batches came. A batch stuck for 3 s in one call (a file on a share
// that stopped answering) is said to late and no longer holds the batches after it; its result
// still comes when it answers. One that is only long (a list of thousands) keeps its turn. A file
// taken unchecked that later proves unplayable is said to late too. Nothing waits for a batch at
// the end: each is told to stop and left.
class OutsideFileOpener : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(OutsideFiles)>;
  using Late = std::function<void(const std::string& message)>;
  explicit OutsideFileOpener(Done done, Late late = {}, QObject* parent = nullptr);
  ~OutsideFileOpener() override;

  // file: URLs or absolute paths; converted to their bytes on the batch's thread. The result goes
  // to done when given, else to the opener's.
  void open(QStringList urisOrPaths, std::size_t room = std::numeric_limits<std::size_t>::max(), Done done = {});
  // The batches still working stop where they are (a folder's walk, a long list), keeping what
  // they found. True when there was one.
  bool stopAll();
  int pending() const { return calls_.pending(); }

 private:
  static constexpr std::chrono::milliseconds kBatchPatience = patience::kOutsideBatch;
  Done done_;
  Late late_;
  OutsideCalls calls_;
  std::vector<std::shared_ptr<BatchWatch>> working_;  // window's thread; ended ones are let go
};

}  // namespace ravnel
