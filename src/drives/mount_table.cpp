#include "drives/mount_table.h"

#include "text/hex_escapes.h"
#include "text/paths.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <functional>
#include <unordered_map>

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

bool number(std::string_view field, long& value) {
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size();
}

// The folder above path ("/a/b" -> "/a", "/a" -> "/"); empty above "/" or a relative name.
std::string_view folderAbove(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (path == "/" || slash == std::string_view::npos) return {};
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// A place in the mount tree: a mount point on a parent mount.
struct Place {
  long parent;
  std::string_view point;
  bool operator==(const Place&) const = default;
};
struct PlaceHash {
  std::size_t operator()(const Place& p) const noexcept {
    return std::hash<std::string_view>()(p.point) ^ (std::hash<long>()(p.parent) * 0x9e3779b97f4a7c15ULL);
  }
};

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
    MountEntry entry{unescapeOctal(fields[3]), unescapeOctal(fields[4]), unescapeOctal(dash[1]),
                     unescapeOctal(dash[2])};
    if (!number(fields[0], entry.id) || !number(fields[1], entry.parent)) continue;
    entries.push_back(std::move(entry));
  }
  return entries;
}

namespace {

// Which mounts a path can reach at all: not one on the same parent at its place (the last there
// wins) or at a folder above it, and not one whose parent cannot be reached. Linear in the table.
std::vector<bool> reachableMounts(const std::vector<MountEntry>& entries, std::vector<bool>& stackedOn) {
  std::unordered_map<Place, std::size_t, PlaceHash> lastAt;
  lastAt.reserve(entries.size());
  std::unordered_map<long, std::size_t> byId;
  byId.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    lastAt.insert_or_assign(Place{entries[i].parent, entries[i].mountPoint}, i);
    byId.insert_or_assign(entries[i].id, i);
  }
  const auto coveredOnItsParent = [&](std::size_t i) {
    const MountEntry& m = entries[i];
    if (lastAt.at(Place{m.parent, m.mountPoint}) != i) return true;
    for (std::string_view above = folderAbove(m.mountPoint); !above.empty(); above = folderAbove(above))
      if (lastAt.count(Place{m.parent, above})) return true;
    return false;
  };
  enum class State : unsigned char { Unknown, Reachable, Unreachable };
  std::vector<State> state(entries.size(), State::Unknown);
  std::vector<std::size_t> chain;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Up the parents to one already decided (or not listed), then decided on the way back down.
    chain.clear();
    for (std::size_t at = i; state[at] == State::Unknown;) {
      state[at] = State::Reachable;  // provisional, so a table whose parents loop still ends
      chain.push_back(at);
      const auto parent = byId.find(entries[at].parent);
      if (parent == byId.end()) break;
      at = parent->second;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const auto parent = byId.find(entries[*it].parent);
      const bool parentGone = parent != byId.end() && state[parent->second] == State::Unreachable;
      state[*it] = parentGone || coveredOnItsParent(*it) ? State::Unreachable : State::Reachable;
    }
  }
  stackedOn.assign(entries.size(), false);
  std::vector<bool> reachable(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    reachable[i] = state[i] == State::Reachable;
    // One mounted on top of it at the same place shows instead of it.
    stackedOn[i] = lastAt.count(Place{entries[i].id, entries[i].mountPoint}) != 0;
  }
  return reachable;
}

}  // namespace

std::vector<MountEntry> visibleMounts(std::vector<MountEntry> entries) {
  std::vector<bool> stackedOn;
  const std::vector<bool> reachable = reachableMounts(entries, stackedOn);
  std::vector<MountEntry> visible;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (reachable[i] && !stackedOn[i]) visible.push_back(std::move(entries[i]));
  return visible;
}

std::vector<std::string> mountPointsBelow(std::string_view mountInfo, const std::string& folder) {
  std::vector<MountEntry> entries = parseMountInfo(mountInfo);
  std::vector<bool> stackedOn;
  const std::vector<bool> reachable = reachableMounts(entries, stackedOn);
  const std::string_view area = folder == "/" ? std::string_view() : std::string_view(folder);
  std::vector<std::string> below;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (reachable[i] && entries[i].mountPoint != folder && isUnder(entries[i].mountPoint, area))
      below.push_back(std::move(entries[i].mountPoint));
  return below;
}

std::vector<Drive> drivesFromMountTable(std::string_view mountInfo, const std::string& home,
                                        const VolumeLabels& labels) {
  const std::vector<MountEntry> visible = visibleMounts(parseMountInfo(mountInfo));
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
