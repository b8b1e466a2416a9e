#pragma once
// Reads directories of one volume for the walk, straight from the kernel's directory entries.
// The player's view of the disk: hidden entries (names starting with ".") are passed over, a
// directory symlink is never entered, a directory on another volume (a mount point) is not
// entered, and only regular files (or links to one) named *.mp3, in any case, count as MP3 files.
#include "catalogue/walk.h"

#include <mutex>
#include <string>
#include <sys/types.h>

namespace ravnel {

class DiskDirectoryReader : public DirectoryReader {
 public:
  // root is the volume root the walk starts from; the walk stays on its volume. Nothing is read
  // until the first read(), which may come from any thread.
  explicit DiskDirectoryReader(std::string root);
  ReadResult read(const std::string& path) override;

 private:
  void findVolume();

  std::string root_;
  // Found once by whichever thread reads first; read() may run on several threads at once.
  std::once_flag volumeFound_;
  dev_t volume_ = 0;
  bool volumeKnown_ = false;
};

bool isMp3Name(std::string_view name);

}  // namespace ravnel
