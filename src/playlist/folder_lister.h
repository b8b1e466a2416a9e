#pragma once
// Lists one folder's MP3 files afresh, for adding a whole folder to the playlist.
#include <optional>
#include <string>
#include <vector>

namespace ravnel {

struct FolderFiles {
  std::string path;                // the folder listed, as the lister spells it
  std::vector<std::string> names;  // its MP3 files, in name order
};

class FolderLister {
 public:
  virtual ~FolderLister() = default;
  // Nothing when the folder cannot be listed (removed or moved since the scan).
  virtual std::optional<FolderFiles> mp3Files(const std::string& folder) = 0;
};

}  // namespace ravnel
