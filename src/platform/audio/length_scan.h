#pragma once
// A file's true length, found on a thread of its own by reading all its frame headers: for files
// whose Xing header lies. The decoder thread starts it and looks for the answer between its turns;
// a scan still running when it is dropped finishes unheard, or ends at once if it is waiting on the
// file.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace ravnel {

class LengthScan {
 public:
  explicit LengthScan(const std::string& path);
  ~LengthScan();
  LengthScan(const LengthScan&) = delete;
  LengthScan& operator=(const LengthScan&) = delete;

  // Seconds (0 when the file has no length to find) once the scan is done, else nothing.
  std::optional<double> result() const;

 private:
  // Shared with the scanning thread, which may outlive this object.
  struct State {
    std::atomic<bool> done{false};
    std::atomic<bool> dropped{false};  // set by the owner's destructor: a read that waits gives up
    double seconds = 0.0;              // written by the scanning thread before done
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace ravnel
