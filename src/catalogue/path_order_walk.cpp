#include "catalogue/path_order_walk.h"

#include "text/letter_case.h"
#include "text/paths.h"

#include <algorithm>
#include <utility>

namespace ravnel {
namespace {

struct Entry {
  std::string name;
  bool folder = false;
};

// One directory on the walk's own stack (explicit, so that a deep tree cannot overflow a thread's).
struct Level {
  std::string path;
  std::vector<Entry> entries;  // in name order
  std::size_t next = 0;
};

std::vector<Entry> entriesInNameOrder(DirectoryListing&& listing) {
  std::vector<Entry> entries;
  entries.reserve(listing.subdirectories.size() + listing.mp3Files.size());
  for (std::string& name : listing.mp3Files) entries.push_back(Entry{std::move(name), false});
  for (std::string& name : listing.subdirectories) entries.push_back(Entry{std::move(name), true});
  // The walk's order (sortNames): case-blind, then by bytes; a folder before a file of its name.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (const int order = compareIgnoringCase(a.name, b.name); order != 0) return order < 0;
    if (a.name != b.name) return a.name < b.name;
    return a.folder && !b.folder;
  });
  return entries;
}

}  // namespace

PathOrderFiles filesInPathOrder(const std::string& folder, DirectoryReader& reader, std::size_t most,
                                const std::function<bool()>& stop,
                                const std::function<void(const std::string& directory)>& reading) {
  PathOrderFiles found;
  std::vector<Level> stack;
  const auto enter = [&](const std::string& path) -> bool {
    if (stop && stop()) {
      found.stopped = true;
      return false;
    }
    if (reading) reading(path);
    ReadResult result = reader.read(path);
    if (result.status == ReadStatus::Failed || (result.status == ReadStatus::Unreadable && stack.empty())) {
      found.error = result.error.empty() ? "Cannot read the folder " + path + "." : result.error;
      return false;
    }
    // A folder below that cannot be read is passed over, as the drive walk passes it over.
    stack.push_back(Level{
        path, result.status == ReadStatus::Ok ? entriesInNameOrder(std::move(result.listing)) : std::vector<Entry>{}});
    return true;
  };
  if (!enter(folder)) return found;
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.entries.size()) {
      stack.pop_back();
      continue;
    }
    const Entry& entry = level.entries[level.next++];
    std::string path = joinPath(level.path, entry.name);
    if (entry.folder) {
      if (!enter(path)) return found;
    } else if (found.files.size() < most) {
      found.files.push_back(std::move(path));
    } else {
      ++found.notTaken;
    }
  }
  return found;
}

}  // namespace ravnel
