#pragma once
// The volumes the drive box offers. A "drive" is a volume root: the home folder, or a mounted
// volume that holds real storage.
#include <string>
#include <vector>

namespace ravnel {

struct Drive {
  std::string name;  // e.g. "Home", "USB STICK"
  std::string root;  // the path walked, e.g. "/home/ann"
  std::string label() const { return name + " (" + root + ")"; }
};

class DriveSource {
 public:
  virtual ~DriveSource() = default;
  virtual std::vector<Drive> drives() = 0;          // the home folder first
  virtual bool reachable(const std::string& root) = 0;  // can be listed right now
};

}  // namespace ravnel
