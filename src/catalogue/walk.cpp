/*
 * Walks a directory tree with an explicit stack and appends the MP3 files it finds to parallel
 * lists. walkDrive wraps a DirectoryReader in a fetch that sorts each listing, then hands it to
 * walkListings, which holds the loop. A readable directory is read once, stays on the stack while
 * its subdirectories are walked, and is popped after its own files are appended. A walk that ends
 * early keeps the rows already appended.
 */
#include "catalogue/walk.h"

#include "text/letter_case.h"

#include <algorithm>

namespace ravnel {

bool ScanLists::addFound(const std::string& prefix, std::string_view name, bool collectFileNames) {
  // Every list about to grow is tested before the first append, so a refusal cannot leave one a
  // row longer than the others.
  if (lstFoundFiles.full() || List11.full() || (collectFileNames && List12.full())) return false;
  List11.append(prefix);
  if (collectFileNames) List12.append(name);
  std::string path = prefix;
  path.append(name);
  lstFoundFiles.append(path);
  return true;
}

void sortNames(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int order = compareIgnoringCase(a, b);
    // std::sort may reorder equal elements, so names differing only in case need the byte
    // comparison for a fixed order: "A.mp3" comes before "a.mp3".
    return order != 0 ? order < 0 : a < b;
  });
}

void sortListing(DirectoryListing& listing) {
  sortNames(listing.subdirectories);
  sortNames(listing.mp3Files);
}

namespace {

// One directory on the walk's own stack (an explicit stack, so a deep tree cannot overflow the
// thread's stack).
struct StackedDirectory {
  explicit StackedDirectory(std::string directory) : path(std::move(directory)) {}
  std::string path;
  bool read = false;
  std::vector<std::string> subdirectories;  // sorted; taken from the back, last name first
  std::vector<std::string> files;           // sorted
};

// Appends one directory's files; false when the lists are full.
bool appendFiles(const StackedDirectory& directory, ScanLists& lists, const WalkOptions& options, WalkResult& result,
                 WalkObserver* observer) {
  if (directory.files.empty()) return true;
  const std::string prefix = folderPrefix(directory.path, options.separator);
  for (const std::string& name : directory.files) {
    // A full list is noticed only when one more file turns up, so a walk that exactly fills the
    // lists still ends as Completed.
    if (!lists.addFound(prefix, name, options.collectFileNames)) return false;
    ++result.filesFound;
    if (observer) observer->fileFound(result.filesFound);
  }
  return true;
}

}  // namespace

WalkResult walkListings(const std::string& root, const FetchListing& fetch, ScanLists& lists,
                        const WalkOptions& options, WalkObserver* observer) {
  WalkResult result;
  std::vector<StackedDirectory> stack;
  stack.emplace_back(root);
  while (!stack.empty()) {
    StackedDirectory& top = stack.back();
    if (!top.read) {
      if (observer && observer->cancelled()) {
        result.end = WalkEnd::Cancelled;
        return result;
      }
      if (observer) observer->enteringDirectory(top.path);
      std::optional<ReadResult> read = fetch(top.path);
      if (!read) {
        result.end = WalkEnd::Cancelled;
        return result;
      }
      if (read->status == ReadStatus::Failed) {
        result.end = WalkEnd::Failed;
        result.error = std::move(read->error);
        return result;
      }
      if (read->status == ReadStatus::Unreadable) {
        stack.pop_back();
        continue;
      }
      top.read = true;
      top.subdirectories = std::move(read->listing.subdirectories);
      top.files = std::move(read->listing.mp3Files);
    }
    if (!top.subdirectories.empty()) {
      // The path is built before the push, because emplace_back may move the stack's elements and
      // leave top dangling.
      std::string child = folderPrefix(top.path, options.separator) + top.subdirectories.back();
      top.subdirectories.pop_back();
      stack.emplace_back(std::move(child));  // top is not used after this
      continue;
    }
    // Walking the subdirectories may have taken long since the check before the read, so
    // cancellation is asked again before this directory's files are appended.
    if (!top.files.empty() && observer && observer->cancelled()) {
      result.end = WalkEnd::Cancelled;
      return result;
    }
    if (!appendFiles(top, lists, options, result, observer)) {
      result.end = WalkEnd::ListFull;
      return result;
    }
    stack.pop_back();
  }
  return result;
}

WalkResult walkDrive(const std::string& root, DirectoryReader& reader, ScanLists& lists, const WalkOptions& options,
                     WalkObserver* observer) {
  const FetchListing readHere = [&reader](const std::string& path) -> std::optional<ReadResult> {
    ReadResult read = reader.read(path);
    sortListing(read.listing);
    return read;
  };
  // readHere always returns a result, so here only the observer can cancel the walk.
  return walkListings(root, readHere, lists, options, observer);
}

}  // namespace ravnel
