#pragma once
// The drive box's source on Linux: the home folder, then the volumes of the kernel's mount table
// that can hold music, followed as they are mounted and unmounted. The table is read once when
// made (at start-up), then again on the watcher's thread after each change: the window only takes
// the finished list, so a host with thousands of mounts costs it nothing.
#include "drives/drives.h"
#include "platform/disk/mount_table_watcher.h"

#include <QObject>

#include <memory>
#include <set>
#include <string>

namespace ravnel {

class MountedDrives : public DriveSource {
 public:
  // The mount table, the folder of volume labels and the file that signals changes (POLLPRI) can
  // be given for tests.
  explicit MountedDrives(std::string mountTable = kKernelMountTable, std::string labelFolder = "/dev/disk/by-label",
                         const std::string& changes = kKernelMountTable);
  ~MountedDrives() override;

  std::vector<Drive> drives() override;  // the list as last read; reads nothing
  // Reads nothing of a remote drive: a dead server must not hold the window. Its walk finds out.
  bool reachable(const std::string& root) override;
  void setChangeListener(const std::function<void()>& listener) override;

 private:
  std::vector<Drive> read() const;  // any thread
  void take(std::vector<Drive> list);

  const std::string mountTable_;
  const std::string labelFolder_;
  std::string home_;                   // as the table spells it; set before the watcher starts
  std::vector<Drive> drives_;          // window thread only
  std::set<std::string> remoteRoots_;  // of drives_; window thread only
  std::function<void()> listener_;     // window thread only
  QObject context_;                    // the watcher's calls reach the window's thread through it
  std::unique_ptr<MountTableWatcher> watcher_;
};

}  // namespace ravnel
