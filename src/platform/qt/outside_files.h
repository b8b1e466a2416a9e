#pragma once
// Files handed to the player from outside the window (the command line, a file manager, the
// desktop's media controls): URLs decoded, M3U lists read for their entries, each file checked.
// The checks read the disk, so a batch is worked through off the window's thread.
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <string>
#include <vector>

namespace ravnel {

struct OutsideFiles {
  std::vector<std::string> playable;  // readable MP3 files, in the order given
  std::vector<std::string> problems;  // "Cannot open NAME: why", one for each thing refused
};

// A command-line argument as the file: URL handed on. A name that exists, or that cannot be read as
// a URL, is a path (a relative one taken from currentFolder, its bytes kept); any other argument
// stays the URL it is, to be checked (and perhaps refused) where it is opened.
std::string uriForArgument(const std::string& argument, const std::string& currentFolder);

// Each text a file: URL or an absolute path. Reads the disk; runs on any thread.
OutsideFiles checkOutsideFiles(const std::vector<std::string>& urisOrPaths);

// The status-line sentence for a batch's problems: the first, and how many more there were.
std::string problemSummary(const std::vector<std::string>& problems);

// Checks batches one after another on its own thread and hands each result to done on the thread
// that owns this object, in the order the batches came.
class OutsideFileOpener : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(OutsideFiles)>;
  explicit OutsideFileOpener(Done done, QObject* parent = nullptr);
  ~OutsideFileOpener() override;  // waits for a batch being checked; its result is dropped

  void open(std::vector<std::string> urisOrPaths);

 private:
  Done done_;
  QThreadPool pool_;
};

}  // namespace ravnel
