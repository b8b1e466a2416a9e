#pragma once
// The drive walk: depth-first and post-order. A directory's subdirectories are walked from the last
// in name order to the first, then its own MP3 files are appended together, in name order.
#include "text/paths.h"  // folderPrefix, for the folder prefixes the walk makes
#include "catalogue/string_list.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ravnel {

// One directory as the disk shows it. Names only, in any order; the walk sorts them.
struct DirectoryListing {
  std::vector<std::string> subdirectories;  // directories the walk may enter
  std::vector<std::string> mp3Files;        // regular files whose name matches *.mp3, ignoring case
};

enum class ReadStatus {
  Ok,
  Unreadable,  // the directory cannot be opened or read: passed over, the walk goes on
  Failed,      // anything else: the walk is abandoned, keeping what it found
};

struct ReadResult {
  ReadStatus status = ReadStatus::Ok;
  DirectoryListing listing;
  std::string error;  // plain words for the user when status is Failed
};

class DirectoryReader {
 public:
  virtual ~DirectoryReader() = default;
  virtual ReadResult read(const std::string& path) = 0;
};

// The scan lists the walk fills, row-parallel: full path, folder prefix, file name.
struct ScanLists {
  UnsortedStringList lstFoundFiles;
  UnsortedStringList List11;
  UnsortedStringList List12;  // filled only when the walk collects file names ("Add Files")

  // One file found: its folder's prefix (the folder and a separator) to List11, its name to List12
  // when names are collected, the two together to lstFoundFiles. The lists grow together: false,
  // with nothing appended, once one is full.
  bool addFound(const std::string& prefix, std::string_view name, bool collectFileNames = true);
};

// Called from the walking thread.
class WalkObserver {
 public:
  virtual ~WalkObserver() = default;
  virtual void enteringDirectory(const std::string& /*path*/) {}
  virtual void fileFound(int /*filesSoFar*/) {}
  virtual bool cancelled() { return false; }
};

enum class WalkEnd { Completed, ListFull, Cancelled, Failed };

struct WalkResult {
  WalkEnd end = WalkEnd::Completed;
  std::string error;  // the failure's text when end is Failed
  int filesFound = 0;
};

struct WalkOptions {
  bool collectFileNames = true;  // append names to List12
  char separator = '/';
};

// Appends one row per MP3 file found below root (root included) to lists, in walk order,
// reading each directory on the calling thread when the walk reaches it.
WalkResult walkDrive(const std::string& root, DirectoryReader& reader, ScanLists& lists, const WalkOptions& options,
                     WalkObserver* observer = nullptr);

// The walk's order over listings that come from elsewhere (read ahead, for instance): fetch gives
// a directory's result with both name lists sorted, or nothing when the walk is to stop at once.
using FetchListing = std::function<std::optional<ReadResult>(const std::string& path)>;
WalkResult walkListings(const std::string& root, const FetchListing& fetch, ScanLists& lists,
                        const WalkOptions& options, WalkObserver* observer = nullptr);

// The order of names within a directory: case-insensitive, then by bytes.
void sortNames(std::vector<std::string>& names);
void sortListing(DirectoryListing& listing);

}  // namespace ravnel
