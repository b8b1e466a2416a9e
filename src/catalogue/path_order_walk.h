#pragma once
// The MP3 files below one folder in path order, for a folder handed in from outside (the command
// line, a file manager, a drop): at each level its files and folders together by name, in the
// walk's case-blind order, a folder's files where its name falls among them, so CD1's tracks come
// before CD2's and an album's numbered tracks in their order. The directories are read through a
// DirectoryReader, so it passes over what the drive walk passes over.
#include "catalogue/walk.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ravnel {

struct PathOrderFiles {
  std::vector<std::string> files;  // full paths, at most the `most` asked for
  std::size_t notTaken = 0;        // files found past `most`, counted only
  std::string error;               // why the walk stopped early (the folder itself unreadable, a failure)
  bool stopped = false;            // `stop` ended the walk
};

// Reads each directory on the calling thread when it is reached. `stop` is asked before each read;
// `reading` is told each directory before it is read.
PathOrderFiles filesInPathOrder(const std::string& folder, DirectoryReader& reader, std::size_t most,
                                const std::function<bool()>& stop = {},
                                const std::function<void(const std::string& directory)>& reading = {});

}  // namespace ravnel
