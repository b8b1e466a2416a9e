#include "platform/disk/disk_directory_reader.h"

#include "drives/mount_table.h"
#include "text/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace ravnel {
namespace {

std::string describe(const std::string& path, int error) {
  return "Cannot read the folder " + path + ": " + std::strerror(error) + ".";
}

// Failures that mean "this directory cannot be read": the walk passes it over. Anything else
// (an I/O error, a medium taken out, no memory or descriptors) abandons the walk.
bool isUnreadable(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case ESTALE:
    case ENOTCONN:  // a user-space file system whose daemon has gone
    case ENODEV:    // a volume taken away under the walk
      return true;
    default:
      return false;
  }
}

ReadResult failure(const std::string& path, int error) {
  ReadResult result;
  result.status = isUnreadable(error) ? ReadStatus::Unreadable : ReadStatus::Failed;
  result.error = describe(path, error);
  return result;
}

struct Entry {
  std::string name;
  unsigned char type;  // a dirent d_type
};

unsigned char typeOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return DT_DIR;
  if (S_ISREG(info.st_mode)) return DT_REG;
  if (S_ISLNK(info.st_mode)) return DT_LNK;
  return DT_UNKNOWN;
}

// File systems that do not give an entry's type in the listing need one lookup per entry. On a
// share each lookup waits for the server, so a large directory's lookups run on a few threads.
// An entry gone before its lookup is dropped.
void lookUpUnknownTypes(int fd, std::vector<Entry>& entries) {
  std::vector<Entry*> unknown;
  for (Entry& entry : entries)
    if (entry.type == DT_UNKNOWN) unknown.push_back(&entry);
  if (unknown.empty()) return;
  const auto lookUp = [fd, &unknown](std::size_t first, std::size_t step) {
    for (std::size_t i = first; i < unknown.size(); i += step) {
      struct stat info {};
      const bool found = ::fstatat(fd, unknown[i]->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
      unknown[i]->type = found ? typeOf(info) : static_cast<unsigned char>(DT_UNKNOWN);
      if (unknown[i]->type == DT_UNKNOWN) unknown[i]->name.clear();
    }
  };
  constexpr std::size_t kPerThread = 16, kMaxThreads = 16;
  const std::size_t threads = std::min(kMaxThreads, unknown.size() / kPerThread);
  if (threads <= 1) {
    lookUp(0, 1);
  } else {
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(lookUp, t, threads);
    lookUp(0, threads);
    for (std::thread& helper : helpers) helper.join();
  }
  std::erase_if(entries, [](const Entry& entry) { return entry.name.empty(); });
}

struct DirCloser {
  DIR* dir;
  ~DirCloser() {
    if (dir) closedir(dir);
  }
};

}  // namespace

bool isMp3Name(std::string_view name) {
  if (name.size() <= 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && (tail[1] | 0x20) == 'm' && (tail[2] | 0x20) == 'p' && tail[3] == '3';
}

DiskDirectoryReader::DiskDirectoryReader(std::string root, std::string mountTable)
    : root_(std::move(root)), mountTable_(std::move(mountTable)) {}

void DiskDirectoryReader::findVolume() {
  struct stat info {};
  if (::stat(root_.c_str(), &info) == 0) {
    volume_ = info.st_dev;
    volumeKnown_ = true;
  }
  findMountPoints();
}

void DiskDirectoryReader::findMountPoints() {
  if (mountTable_.empty()) return;
  const std::string root = withoutTrailingSeparator(root_);
  // The table spells paths without links; the walk spells them from root as it was given.
  char resolved[PATH_MAX];
  const std::string real = ::realpath(root.c_str(), resolved) ? std::string(resolved) : root;
  for (const std::string& point : mountPointsBelow(readProcFile(mountTable_), real)) {
    const std::string walked = (root == "/" ? std::string() : root) + point.substr(real == "/" ? 0 : real.size());
    const std::size_t slash = walked.rfind('/');
    if (slash == std::string::npos || slash + 1 == walked.size()) continue;
    mountPoints_[slash == 0 ? std::string("/") : walked.substr(0, slash)].insert(walked.substr(slash + 1));
  }
}

bool DiskDirectoryReader::onItsOwnPath(const std::string& path, const struct stat& self) {
  const std::pair<dev_t, ino_t> identity{self.st_dev, self.st_ino};
  std::string folder = withoutTrailingSeparator(path);
  const std::lock_guard lock(identitiesMutex_);
  identities_.insert_or_assign(folder, identity);
  // Up the path's own folders; the walk read each of them before it listed this one.
  for (;;) {
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || folder == "/") return false;
    folder.resize(slash == 0 ? 1 : slash);
    const auto known = identities_.find(folder);
    if (known != identities_.end() && known->second == identity) return true;
  }
}

ReadResult DiskDirectoryReader::read(const std::string& path) {
  // On the first read, not in the constructor: the window makes readers, and a share's server
  // may not answer.
  std::call_once(volumeFound_, [this] { findVolume(); });
  // The root may itself be reached through a link (a drive named by a symlinked path); below it,
  // O_NOFOLLOW makes sure no directory link is ever entered, even one swapped in during the walk.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (path == root_ ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return failure(path, errno);
  DirCloser closer{::fdopendir(fd)};
  if (!closer.dir) {
    const int error = errno;
    ::close(fd);
    return failure(path, error);
  }

  ReadResult result;
  struct stat self {};
  if (::fstat(fd, &self) != 0) return failure(path, errno);
  if (volumeKnown_ && self.st_dev != volume_) return result;  // another volume mounted here
  if (onItsOwnPath(path, self)) {
    result.status = ReadStatus::Unreadable;
    result.error = describe(path, ELOOP);
    return result;
  }

  std::vector<Entry> entries;
  errno = 0;
  while (const dirent* entry = ::readdir(closer.dir)) {
    const std::string_view name = entry->d_name;
    errno = 0;
    if (name.empty() || name.front() == '.') continue;  // ".", ".." and hidden entries
    // Only what can be a folder or an MP3 file is kept.
    if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN || isMp3Name(name))
      entries.push_back(Entry{std::string(name), entry->d_type});
  }
  if (errno != 0) return failure(path, errno);
  // Before any lookup: a stat of a mount point already asks its volume.
  if (const auto points = mountPoints_.find(withoutTrailingSeparator(path)); points != mountPoints_.end())
    std::erase_if(entries, [&](const Entry& entry) { return points->second.count(entry.name) != 0; });
  lookUpUnknownTypes(fd, entries);

  for (const Entry& entry : entries) {
    if (entry.type == DT_DIR) {
      result.listing.subdirectories.push_back(entry.name);
    } else if (isMp3Name(entry.name)) {
      if (entry.type == DT_REG) {
        result.listing.mp3Files.push_back(entry.name);
      } else if (entry.type == DT_LNK) {
        struct stat target {};  // a link to a regular file plays like the file
        if (::fstatat(fd, entry.name.c_str(), &target, 0) == 0 && S_ISREG(target.st_mode))
          result.listing.mp3Files.push_back(entry.name);
      }
    }
  }
  return result;
}

}  // namespace ravnel
