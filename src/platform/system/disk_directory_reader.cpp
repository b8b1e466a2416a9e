#include "platform/system/disk_directory_reader.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

DiskDirectoryReader::DiskDirectoryReader(std::string root) : root_(std::move(root)) {
  struct stat info {};
  if (::stat(root_.c_str(), &info) == 0) {
    volume_ = info.st_dev;
    volumeKnown_ = true;
  }
}

ReadResult DiskDirectoryReader::read(const std::string& path) {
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

  errno = 0;
  while (const dirent* entry = ::readdir(closer.dir)) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name.front() == '.') continue;  // ".", ".." and hidden entries
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone already
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : S_ISLNK(info.st_mode) ? DT_LNK : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      result.listing.subdirectories.emplace_back(name);
    } else if (isMp3Name(name)) {
      if (type == DT_REG) {
        result.listing.mp3Files.emplace_back(name);
      } else if (type == DT_LNK) {
        struct stat target {};  // a link to a regular file plays like the file
        if (::fstatat(fd, entry->d_name, &target, 0) == 0 && S_ISREG(target.st_mode))
          result.listing.mp3Files.emplace_back(name);
      }
    }
    errno = 0;
  }
  if (errno != 0) return failure(path, errno);
  return result;
}

}  // namespace ravnel
