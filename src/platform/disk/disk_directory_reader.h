#pragma once
// Reads directories of one volume for the walk, straight from the kernel's directory entries.
// The player's view of the disk: hidden entries (names starting with ".") are passed over, a
// directory symlink is never entered, another volume's mount point is not touched at all (not
// even a stat: a share inside home whose server is gone costs nothing), and only regular files
// (or links to one) named *.mp3, in any case, count as MP3 files. A directory that is one of its
// own ancestors by device and inode (a server that follows links back up) is passed over, as a
// symlink loop is.
#include "catalogue/walk.h"

#include "platform/disk/mount_table_watcher.h"

#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace ravnel {

class DiskDirectoryReader : public DirectoryReader {
 public:
  // root is the volume root the walk starts from; the walk stays on its volume. Nothing is read
  // until the first read(), which may come from any thread; it reads the mount table (the drive
  // box's) for the mount points below root, which are left out of every listing. A volume
  // mounted after that is still found, by its device, once its folder is opened.
  explicit DiskDirectoryReader(std::string root, std::string mountTable = kKernelMountTable);
  ReadResult read(const std::string& path) override;

 private:
  void findVolume();
  void findMountPoints();

  std::string root_;
  std::string mountTable_;
  // Found once by whichever thread reads first; read() may run on several threads at once.
  std::once_flag volumeFound_;
  dev_t volume_ = 0;
  bool volumeKnown_ = false;
  // Folder (as the walk spells it, no trailing separator) -> names in it that are mount points.
  std::unordered_map<std::string, std::unordered_set<std::string>> mountPoints_;

  // The device and inode of every directory read, by path (no trailing separator), to find a
  // directory that is its own ancestor.
  bool onItsOwnPath(const std::string& path, const struct stat& self);
  std::mutex identitiesMutex_;
  std::unordered_map<std::string, std::pair<dev_t, ino_t>> identities_;  // under identitiesMutex_
};

bool isMp3Name(std::string_view name);

}  // namespace ravnel
