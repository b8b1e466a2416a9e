#pragma once
// Opens what should be a plain file without waiting on what is not one: a FIFO (or a device) put
// where a playlist or the settings file belongs would block an ordinary open, or a read, for good.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace ravnel {

struct RegularFileText {
  std::string text;     // the file's bytes, when problem is empty
  std::string problem;  // "no such file", "not a regular file", "cannot be read", "too large"
  bool missing = false;
};

// The whole file, when path is a regular file of at most largest bytes. Opened with O_NONBLOCK and
// checked with fstat before any read, so a FIFO is refused at once.
RegularFileText readRegularFile(const std::string& path, std::size_t largest);

// True when path exists, as far as a stat tells within `limit`; one that has not answered by then
// (a share that stopped answering) counts as missing, and its stat is left behind on its thread.
bool existsWithin(const std::string& path, std::chrono::milliseconds limit);

// True when path does not exist or is a regular file: never blocks on a FIFO.
bool isRegularFileOrMissing(const std::string& path);

}  // namespace ravnel
