/*
 * Lists the home folder and the mounted volumes that pass holdsRealStorage, reading the mounts
 * afresh on each call, and tests separately whether a given root can be opened.
 */
#include "platform/qt/storage_drives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

namespace ravnel {
namespace {

// Pseudo and packaged file systems hold no music of the user's.
bool holdsRealStorage(const QStorageInfo& volume) {
  if (!volume.isValid() || !volume.isReady()) return false;
  const QByteArray type = volume.fileSystemType();
  // Checked besides the device, since squashfs images are often mounted from loop devices under
  // /dev/.
  if (type == "squashfs" || type == "tmpfs" || type == "devtmpfs" || type == "overlay" || type == "ramfs")
    return false;
  if (!volume.device().startsWith("/dev/")) return false;
  const QString root = volume.rootPath();
  return !(root.startsWith("/boot") || root.startsWith("/snap") || root.startsWith("/efi"));
}

std::string nameOf(const QStorageInfo& volume) {
  if (volume.isRoot()) return "File System";
  const QString label = volume.displayName();
  // displayName falls back to the root path when there is no label; then the last folder serves,
  // "music" for /mnt/music.
  if (!label.isEmpty() && label != volume.rootPath()) return label.toStdString();
  const QString last = QFileInfo(volume.rootPath()).fileName();
  return (last.isEmpty() ? volume.rootPath() : last).toStdString();
}

}  // namespace

std::vector<Drive> StorageDrives::drives() {
  std::vector<Drive> result;
  const QString home = QDir::homePath();
  result.push_back(Drive{"Home", home.toStdString()});
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    // A home on its own partition is already listed.
    if (!holdsRealStorage(volume) || volume.rootPath() == home) continue;
    result.push_back(Drive{nameOf(volume), volume.rootPath().toStdString()});
  }
  return result;
}

bool StorageDrives::reachable(const std::string& root) {
  // A folder needs read permission to be listed and execute permission to be entered.
  return ::access(root.c_str(), R_OK | X_OK) == 0 && QFileInfo(QString::fromStdString(root)).isDir();
}

}  // namespace ravnel
