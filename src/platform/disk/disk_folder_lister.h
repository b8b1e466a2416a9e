#pragma once
// Lists one folder's MP3 files on the disk, with the same rules as the drive walk.
#include "playlist/folder_lister.h"

namespace ravnel {

class DiskFolderLister : public FolderLister {
 public:
  std::optional<FolderFiles> mp3Files(const std::string& folder) override;
};

}  // namespace ravnel
