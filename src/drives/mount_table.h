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
  long id = 0;             // the mount's number in the table
  long parent = 0;         // the number of the mount it sits on (not listed for the root)
};

// Lines that do not have mountinfo's shape are passed over.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// The mounts a path can reach, in table order: a mount is hidden by one stacked on it at the same
// place, by one on the same parent at its place or at a folder above it (a later mount on its
// parent folder), and with a parent that cannot be reached. Linear in the table's size.
std::vector<MountEntry> visibleMounts(std::vector<MountEntry> entries);

// The mount points strictly below folder (a path as the table spells it, no trailing separator)
// that a path can reach: the other volumes a walk of folder must not enter. A mount point may
// come twice (mounts stacked there).
std::vector<std::string> mountPointsBelow(std::string_view mountInfo, const std::string& folder);

// The volume labels of block devices, by device path ("/dev/sdb1" -> "USB STICK").
using VolumeLabels = std::map<std::string, std::string>;

// Home first, named "Home"; then each volume that can hold music, named by its label, or "File
// System" for "/", or the last component of its mount point. Hidden mounts are not offered; a
// volume mounted at home itself is home already.
std::vector<Drive> drivesFromMountTable(std::string_view mountInfo, const std::string& home,
                                        const VolumeLabels& labels = {});

// Undoes udev's escapes in a /dev/disk/by-label name ("USB\x20STICK" -> "USB STICK").
std::string decodeLabelName(std::string_view name);

}  // namespace ravnel
