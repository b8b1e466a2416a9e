#include "platform/audio/mp3_file_check.h"

#include <cerrno>
#include <cstring>

#include <array>
#include <utility>

#include "platform/audio/guarded_file.h"

namespace ravnel {
namespace {

bool isFrameHeader(const unsigned char* b) {
  // 11 sync bits, a known MPEG version and layer, a bitrate index that is not "bad", a known rate.
  return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != 1 && ((b[1] >> 1) & 3) != 0 &&
         ((b[2] >> 4) & 0xF) != 0xF && ((b[2] >> 2) & 3) != 3;
}

}  // namespace

std::optional<std::string> whyNotAnMp3File(const std::string& path, std::chrono::milliseconds patience,
                                           GuardedFile::GiveUp giveUp) {
  // Read on a reader of its own: a file on a hung share costs the caller the reader's patience,
  // not its thread.
  GuardedFile file(path, std::move(giveUp), patience);
  std::array<unsigned char, 4096> head{};
  const ssize_t got = file.isOpen() ? file.read(head.data(), head.size()) : -1;
  std::optional<std::string> problem;
  if (file.status() == GuardedFile::Status::Failed) {
    problem = file.error() == ENOENT ? std::string("no such file")
                                     : std::string("cannot be read: ") + std::strerror(file.error());
  } else if (file.status() == GuardedFile::Status::NotAFile) {
    problem = "not a regular file";
  } else if (file.status() == GuardedFile::Status::GivenUp) {
    problem = "given up";
  } else if (!file.isOpen()) {
    problem = "the file has stopped answering";
  } else if (got == 0) {
    problem = "the file is empty";
  } else {
    bool audio = got >= 3 && head[0] == 'I' && head[1] == 'D' && head[2] == '3';
    for (ssize_t i = 0; !audio && i + 3 < got; ++i) audio = isFrameHeader(&head[static_cast<std::size_t>(i)]);
    if (!audio) problem = "not an MP3 file";
  }
  return problem;
}

}  // namespace ravnel
