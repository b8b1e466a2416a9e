#include "platform/disk/disk_folder_lister.h"

#include "platform/disk/disk_directory_reader.h"

namespace ravnel {

std::optional<FolderFiles> DiskFolderLister::mp3Files(const std::string& folder) {
  DiskDirectoryReader reader(folder, /*mountTable=*/{});  // one folder: no walk to keep off other volumes
  ReadResult read = reader.read(folder);
  if (read.status != ReadStatus::Ok) return std::nullopt;
  FolderFiles files{folder, std::move(read.listing.mp3Files)};
  sortNames(files.names);
  return files;
}

}  // namespace ravnel
