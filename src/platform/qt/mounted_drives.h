#pragma once
// The drive box's source on Linux: the home folder, then the volumes of the kernel's mount table
// that can hold music, followed as they are mounted and unmounted.
#include "drives/drives.h"
#include "platform/disk/mount_table_watcher.h"

#include <QObject>

#include <memory>
#include <set>
#include <string>

namespace ravnel {

class MountedDrives : public DriveSource {
 public:
  // The mount table and the folder of volume labels can be given for tests.
  explicit MountedDrives(std::string mountTable = "/proc/self/mountinfo",
                         std::string labelFolder = "/dev/disk/by-label");
  ~MountedDrives() override;

  std::vector<Drive> drives() override;
  // Reads nothing of a remote drive: a dead server must not hold the window. Its walk finds out.
  bool reachable(const std::string& root) override;
  void setChangeListener(const std::function<void()>& listener) override;

 private:
  const std::string mountTable_;
  const std::string labelFolder_;
  std::set<std::string> remoteRoots_;  // of the last drives(); window thread only
  std::function<void()> listener_;     // window thread only
  QObject context_;                    // the watcher's calls reach the window's thread through it
  std::unique_ptr<MountTableWatcher> watcher_;
};

}  // namespace ravnel
