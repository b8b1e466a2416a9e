#include "drives/mount_table.h"

#include "text/hex_escapes.h"
#include "text/paths.h"

#include <algorithm>

namespace ravnel {
namespace {

// mountinfo writes space, tab, newline and backslash as \ and three octal digits.
std::string unescapeOctal(std::string_view field) {
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && field.size() - i > 3 && octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

bool isUnder(const std::string& path, std::string_view area) {
  return path == area ||
         (path.size() > area.size() && path.compare(0, area.size(), area) == 0 && path[area.size()] == '/');
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool oneOf(std::string_view value, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

enum class Kind { Ignored, Local, Remote };

// Which mounts can hold a user's music. Network and user-space file systems have no device
// node; local volumes do, but snaps, live images and container layers are packaged, not music.
Kind kindOf(const MountEntry& m) {
  if (oneOf(m.type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "virtiofs", "ceph", "afs"})) return Kind::Remote;
  if (m.type == "fuse" || m.type == "fuseblk") return Kind::Remote;
  if (startsWith(m.type, "fuse.")) {
    // The desktop's own user-space helpers: file-manager back ends, portals, container views,
    // and the mounts that unpack snaps and AppImages.
    const std::string_view subtype = std::string_view(m.type).substr(5);
    if (oneOf(subtype, {"gvfsd-fuse", "portal", "doc", "lxcfs", "snapfuse", "squashfuse", "squashfuse_ll",
                        "appimagelauncherfs", "kio-fuse", "flatpak"}) ||
        startsWith(m.mountPoint, "/tmp/.mount_"))
      return Kind::Ignored;
    return Kind::Remote;
  }
  if (!startsWith(m.source, "/dev/")) return Kind::Ignored;
  if (oneOf(m.type, {"squashfs", "erofs", "cramfs", "overlay", "tmpfs", "devtmpfs", "ramfs", "swap"}))
    return Kind::Ignored;
  // A bind mount shows part of a volume (often a single file, as containers do); btrfs
  // subvolumes look alike but are whole folders of their own.
  if (m.root != "/" && m.type != "btrfs") return Kind::Ignored;
  return Kind::Local;
}

bool inSystemArea(const std::string& mountPoint) {
  for (std::string_view area :
       {"/boot", "/efi", "/snap", "/proc", "/sys", "/dev", "/var/lib/snapd", "/var/lib/docker", "/var/lib/containers"})
    if (isUnder(mountPoint, area)) return true;
  // /run holds the system's own mounts, except removable media below /run/media.
  return isUnder(mountPoint, "/run") && !isUnder(mountPoint, "/run/media");
}

}  // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
  std::vector<MountEntry> entries;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::vector<std::string_view> fields = splitFields(text.substr(at, end - at));
    at = end + 1;
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    const auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
    if (fields.size() < 6 || dash == fields.end() || dash - fields.begin() < 6 || fields.end() - dash < 3) continue;
    entries.push_back(
        MountEntry{unescapeOctal(fields[3]), unescapeOctal(fields[4]), unescapeOctal(dash[1]), unescapeOctal(dash[2])});
  }
  return entries;
}

std::vector<Drive> drivesFromMountTable(std::string_view mountInfo, const std::string& home,
                                        const VolumeLabels& labels) {
  std::vector<MountEntry> entries = parseMountInfo(mountInfo);
  // A later mount at the same place covers the earlier one.
  std::vector<MountEntry> visible;
  for (MountEntry& entry : entries) {
    std::erase_if(visible, [&](const MountEntry& v) { return v.mountPoint == entry.mountPoint; });
    visible.push_back(std::move(entry));
  }

  std::vector<Drive> drives{Drive{"Home", home}};
  for (const MountEntry& m : visible) {
    const Kind kind = kindOf(m);
    if (kind == Kind::Ignored || m.mountPoint.empty() || m.mountPoint.front() != '/' || m.mountPoint == home ||
        inSystemArea(m.mountPoint))
      continue;
    std::string name;
    if (const auto label = labels.find(m.source); label != labels.end() && !label->second.empty())
      name = label->second;
    else if (m.mountPoint == "/")
      name = "File System";
    else
      name = lastComponent(m.mountPoint);
    drives.push_back(Drive{std::move(name), m.mountPoint, kind == Kind::Remote});
  }
  return drives;
}

std::string decodeLabelName(std::string_view name) { return decodeHexEscapes(name, "\\x"); }

}  // namespace ravnel
