#pragma once
// From the kernel's mount table (the text of /proc/self/mountinfo) to the drives the drive box
// offers: the home folder, then every mounted volume that can hold the user's music, in mount
// order. Plain text in, plain data out; nothing here touches the disk.
#include "drives/drives.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ravnel {

// One line of mountinfo, with the kernel's octal escapes (\040 for a space) undone.
struct MountEntry {
  std::string root;        // the part of the volume mounted here ("/" unless a bind mount)
  std::string mountPoint;  // where it is mounted
  std::string type;        // e.g. "ext4", "nfs4", "fuse.sshfs"
  std::string source;      // e.g. "/dev/sdb1", "nas:/music", "ann@host:"
};

// Lines that do not have mountinfo's shape are passed over.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// The volume labels of block devices, by device path ("/dev/sdb1" -> "USB STICK").
using VolumeLabels = std::map<std::string, std::string>;

// Home first, named "Home"; then each volume that can hold music, named by its label, or "File
// System" for "/", or the last component of its mount point. A volume mounted over another at
// the same place hides it; a volume mounted at home itself is home already.
std::vector<Drive> drivesFromMountTable(std::string_view mountInfo, const std::string& home,
                                        const VolumeLabels& labels = {});

// Undoes udev's escapes in a /dev/disk/by-label name ("USB\x20STICK" -> "USB STICK").
std::string decodeLabelName(std::string_view name);

}  // namespace ravnel
