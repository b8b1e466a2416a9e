#include "platform/audio/mp3_file_check.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace ravnel {
namespace {

bool isFrameHeader(const unsigned char* b) {
  // 11 sync bits, a known MPEG version and layer, a bitrate index that is not "bad", a known rate.
  return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != 1 && ((b[1] >> 1) & 3) != 0 &&
         ((b[2] >> 4) & 0xF) != 0xF && ((b[2] >> 2) & 3) != 3;
}

}  // namespace

std::optional<std::string> whyNotAnMp3File(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block us
  if (fd < 0)
    return errno == ENOENT ? std::string("no such file") : std::string("cannot be read: ") + std::strerror(errno);
  struct stat info {};
  std::optional<std::string> problem;
  std::array<unsigned char, 4096> head{};
  ssize_t got = 0;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if ((got = ::read(fd, head.data(), head.size())) < 0) {
    problem = std::string("cannot be read: ") + std::strerror(errno);
  } else if (got == 0) {
    problem = "the file is empty";
  } else {
    bool audio = got >= 3 && head[0] == 'I' && head[1] == 'D' && head[2] == '3';
    for (ssize_t i = 0; !audio && i + 3 < got; ++i) audio = isFrameHeader(&head[static_cast<std::size_t>(i)]);
    if (!audio) problem = "not an MP3 file";
  }
  ::close(fd);
  return problem;
}

}  // namespace ravnel
