#pragma once
#include "platform/system/drives.h"

namespace ravnel {

// The home folder, then every mounted volume that holds real storage (QStorageInfo).
class StorageDrives : public DriveSource {
 public:
  std::vector<Drive> drives() override;
  bool reachable(const std::string& root) override;
};

}  // namespace ravnel
