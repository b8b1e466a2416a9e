#include "platform/qt/mounted_drives.h"

#include "drives/mount_table.h"
#include "platform/qt/post_to_thread.h"

#include <QDir>

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravnel {
namespace {

// udev's by-label folder: one link per labelled block device, its name the escaped label.
VolumeLabels readLabels(const std::string& folder) {
  VolumeLabels labels;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return labels;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    char device[PATH_MAX];
    if (::realpath((folder + "/" + entry->d_name).c_str(), device)) labels[device] = decodeLabelName(entry->d_name);
  }
  ::closedir(dir);
  return labels;
}

}  // namespace

MountedDrives::MountedDrives(std::string mountTable, std::string labelFolder, const std::string& changes)
    : mountTable_(std::move(mountTable)), labelFolder_(std::move(labelFolder)) {
  home_ = QDir::homePath().toStdString();
  char resolved[PATH_MAX];
  // The home folder as the mount table spells it, so a volume mounted there is not offered twice.
  if (::realpath(home_.c_str(), resolved)) home_ = resolved;
  take(read());
  watcher_ = std::make_unique<MountTableWatcher>(
      [this] {
        // On the watcher's thread: the whole table, and the drives chosen from it, away from the
        // window; it gets the list alone.
        postToThreadOf(&context_, [this, list = read()]() mutable {
          take(std::move(list));
          if (listener_) listener_();
        });
      },
      changes);
}

MountedDrives::~MountedDrives() {
  watcher_.reset();  // no call is queued after this; those queued already die with context_
}

std::vector<Drive> MountedDrives::read() const {
  return drivesFromMountTable(readProcFile(mountTable_), home_, readLabels(labelFolder_));
}

void MountedDrives::take(std::vector<Drive> list) {
  drives_ = std::move(list);
  remoteRoots_.clear();
  for (const Drive& drive : drives_)
    if (drive.remote) remoteRoots_.insert(drive.root);
}

std::vector<Drive> MountedDrives::drives() { return drives_; }

bool MountedDrives::reachable(const std::string& root) {
  if (remoteRoots_.count(root)) return true;
  struct stat info {};
  return ::access(root.c_str(), R_OK | X_OK) == 0 && ::stat(root.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void MountedDrives::setChangeListener(const std::function<void()>& listener) { listener_ = listener; }

}  // namespace ravnel
