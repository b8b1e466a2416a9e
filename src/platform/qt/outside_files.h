#pragma once
// Files handed to the player from outside the window (the command line, a file manager, the
// desktop's media controls): URLs decoded, M3U lists read for their entries, each file checked.
// The checks read the disk, so a batch is worked through off the window's thread.
#include <QObject>
#include <QStringList>

#include "platform/patience.h"
#include "platform/qt/outside_calls.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ravnel {

struct OutsideFiles {
  std::vector<std::string> playable;  // readable MP3 files, in the order given
  std::vector<std::string> problems;  // "Cannot open NAME: why", one for each thing refused
  int notAdded = 0;                   // files left unread because the room was taken
};

// A command-line argument as the file: URL handed on. A name that cannot be read as a URL, or that
// names a file found at once, is a path (a relative one taken from currentFolder, its bytes kept);
// any other argument stays the URL it is, to be checked (and perhaps refused) where it is opened.
// Only a name that reads as a URL is looked for on the disk, for at most 200 ms.
std::string uriForArgument(const std::string& argument, const std::string& currentFolder);

// Each text a file: URL or an absolute path. Reads the disk; runs on any thread. Once `room` files
// are playable, the rest (also a list's remaining entries) are counted in notAdded, not read.
OutsideFiles checkOutsideFiles(const std::vector<std::string>& urisOrPaths,
                               std::size_t room = std::numeric_limits<std::size_t>::max());

// The status-line sentence for a batch's problems: the first, and how many more there were.
std::string problemSummary(const std::vector<std::string>& problems);

// Checks each batch on a thread of its own and hands the result to done on the thread that owns
// this object, in the order the batches came. A batch that has not answered within 3 s (a file on
// a share that stopped answering) is reported to late and no longer holds the batches after it;
// its result still comes when it answers. Nothing waits for a batch at the end.
class OutsideFileOpener : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(OutsideFiles)>;
  using Late = std::function<void(const std::string& message)>;
  explicit OutsideFileOpener(Done done, Late late = {}, QObject* parent = nullptr);

  // file: URLs or absolute paths; converted to their bytes on the batch's thread.
  void open(QStringList urisOrPaths, std::size_t room = std::numeric_limits<std::size_t>::max());

 private:
  static constexpr std::chrono::milliseconds kBatchPatience = patience::kOutsideBatch;
  Done done_;
  Late late_;
  OutsideCalls calls_;
};

}  // namespace ravnel
