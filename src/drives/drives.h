#pragma once
// The volumes the drive box offers. A "drive" is a volume root: the home folder, or a mounted
// volume that can hold the user's music.
#include <functional>
#include <string>
#include <vector>

namespace ravnel {

struct Drive {
  std::string name;  // e.g. "Home", "USB STICK"
  std::string root;  // the path walked, e.g. "/home/ann"
  // A network or user-space file system: its server may be slow or gone, so nothing on the
  // window's thread touches it.
  bool remote = false;
  std::string label() const { return name + " (" + root + ")"; }
  bool operator==(const Drive&) const = default;
};

class DriveSource {
 public:
  virtual ~DriveSource() = default;
  virtual std::vector<Drive> drives() = 0;              // the home folder first
  virtual bool reachable(const std::string& root) = 0;  // can be listed right now
  // Called on the window's thread whenever drives() may have changed (a volume was mounted or
  // unmounted). One listener, the window's; an empty function removes it.
  virtual void setChangeListener(const std::function<void()>& /*listener*/) {}
};

}  // namespace ravnel
