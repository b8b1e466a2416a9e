// A batch of files from outside worked through on its own thread: names, lists, folders, checks.
#include "platform/qt/outside_files.h"
#include "platform/qt/outside_files_checker.h"

#include "catalogue/path_order_walk.h"
#include "catalogue/string_list.h"
#include "platform/audio/mp3_file_check.h"
#include "platform/disk/disk_directory_reader.h"
#include "platform/disk/regular_file.h"
#include "playlist/cannot_open.h"
#include "playlist/m3u_list.h"
#include "text/file_url.h"
#include "text/outside_text.h"
#include "text/paths.h"

#include <sys/stat.h>

namespace ravnel {
namespace {

// A list longer than this is not a playlist anyone wrote; reading it whole would only cost memory.
constexpr std::size_t kLargestList = 16 << 20;

// A name quoted in a message is bounded: a line of megabytes must not reach the status line.
std::string refusal(std::string_view name, std::string_view why) {
  return cannotOpen(shortened(name, kLongestShownName), why);
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The reason at the end of a reader's "Cannot read the folder PATH: reason." text.
std::string readerReason(const std::string& error) {
  const std::size_t colon = error.rfind(": ");
  std::string reason = colon == std::string::npos ? error : error.substr(colon + 2);
  if (reason.ends_with('.')) reason.pop_back();
  return reason;
}

class Batch {
 public:
  Batch(std::size_t room, BatchWork work) : room_(room), work_(work) {}

  void name(const std::string& text);
  OutsideFiles take() { return std::move(out_); }

 private:
  bool full() const { return out_.playable.size() >= room_; }
  bool stopped() const { return work_.watch && work_.watch->stopped(); }
  void now(std::string_view name, const char* kind) {
    if (work_.watch) work_.watch->now(name, kind);
  }
  void step() {
    if (work_.watch) work_.watch->step();
  }
  void path(const std::string& path);
  void file(const std::string& path);
  void list(const std::string& listPath);
  void folder(const std::string& folderPath);

  std::size_t room_;
  BatchWork work_;
  OutsideFiles out_;
  bool unchecked_ = false;  // a check has not answered in time: from there on, files go in unchecked
};

void Batch::name(const std::string& text) {
  if (stopped()) return;  // told to stop: the rest is not taken, and not counted as full
  if (full()) {
    ++out_.notAdded;
    return;
  }
  if (text.empty()) {
    out_.problems.push_back(refusal("\"\"", "the name is empty"));
    return;
  }
  if (text.size() > 3 * kLongestPath) {  // too long even as a URL of escapes: not decoded
    out_.problems.push_back(refusal(text, "the name is too long for a file"));
    return;
  }
  std::string local = text;
  if (looksLikeUrl(text)) {
    LocalPath decoded = pathFromFileUrl(text);
    if (!decoded.problem.empty()) {
      out_.problems.push_back(refusal(text, decoded.problem));
      return;
    }
    local = std::move(decoded.path);
  } else if (text.find('\0') != std::string::npos) {
    out_.problems.push_back(
        refusal(text.substr(0, text.find('\0')), "the name holds a NUL byte, which no file name can"));
    return;
  } else if (!text.starts_with(kPathSeparator)) {
    // Over D-Bus the sender's folder is not known: taken from ours it would be another file.
    out_.problems.push_back(refusal(text, "a relative name, and the folder it is relative to is not known"));
    return;
  }
  if (local.size() > kLongestPath) {
    out_.problems.push_back(refusal(lastComponent(local), "the name is too long for a file"));
    return;
  }
  path(lexicallyNormal(local));
}

void Batch::path(const std::string& path) {
  if (isM3uList(path)) return list(path);
  if (isMp3Name(path)) return file(path);  // a folder named so is known by its check
  // Anything else may be a folder: asked here, where a share that hangs holds only this batch.
  now(lastComponent(path), "file");
  if (isFolder(path)) return folder(path);
  file(path);
}

void Batch::file(const std::string& path) {
  if (stopped()) return;
  if (full()) {
    ++out_.notAdded;  // not even looked at: the playlist has no row for it
    return;
  }
  step();
  std::optional<std::string> problem;
  if (work_.checker) {
    const OutsideFileChecker::Verdict verdict = work_.checker->check(path, work_.checkPatience);
    if (!verdict.answered) {
      unchecked_ = true;
      out_.playable.push_back(path);
      return;
    }
    problem = verdict.problem;
  } else {
    problem = whyNotAnMp3File(path);
  }
  if (problem && *problem == "not a regular file" && isFolder(path)) return folder(path);
  if (problem) {
    out_.problems.push_back(refusal(lastComponent(path), *problem));
  } else {
    out_.playable.push_back(path);
    if (!unchecked_) out_.checked = out_.playable.size();
  }
}

void Batch::list(const std::string& listPath) {
  now(lastComponent(listPath), "playlist");
  // Only a regular file is read: a FIFO named like a list would hold this thread for good.
  RegularFileText read = readRegularFile(listPath, kLargestList);
  if (!read.problem.empty()) {
    out_.problems.push_back(
        refusal(lastComponent(listPath), read.problem == "too large" ? "the playlist is too large" : read.problem));
    return;
  }
  const std::string text = listTextAsUtf8(std::move(read.text));
  if (!readsAsPlaylist(text)) {
    out_.problems.push_back(refusal(lastComponent(listPath), "not a playlist"));
    return;
  }
  const std::string folder = parentFolder(listPath);  // the reader keeps a view of it
  M3uReader reader(text, folder);
  bool anyEntry = false;
  while (!full() && !stopped()) {
    const std::optional<M3uEntry> next = reader.next();
    if (!next) {
      if (!anyEntry) out_.problems.push_back(refusal(lastComponent(listPath), "the playlist names no files"));
      return;
    }
    anyEntry = true;
    const M3uEntry& entry = *next;
    if (!entry.problem.empty()) {
      out_.problems.push_back(refusal(entry.line, entry.problem));
    } else if (isM3uList(entry.path)) {
      out_.problems.push_back(refusal(lastComponent(entry.path), "a playlist inside a playlist is not read"));
    } else if (!entry.latin1Path.empty() && !exists(entry.path) && exists(entry.latin1Path)) {
      file(entry.latin1Path);
    } else {
      file(entry.path);
    }
  }
  if (!stopped()) out_.notAdded += static_cast<int>(reader.countLeft());  // the rest of the list is not read
}

void Batch::folder(const std::string& folderPath) {
  const std::string name = lastComponent(folderPath);
  // The walk's own reader: dot-entries, directory links and other volumes are passed over.
  DiskDirectoryReader reader(folderPath);
  PathOrderFiles found = filesInPathOrder(
      folderPath, reader, static_cast<std::size_t>(StringList::kMaxRows), [this] { return stopped(); },
      [this](const std::string& directory) {
        now(lastComponent(directory), "folder");
        step();
      });
  if (!found.error.empty() && found.files.empty()) {
    out_.problems.push_back(refusal(name, "cannot be read: " + readerReason(found.error)));
    return;
  }
  if (found.files.empty() && !found.stopped) {
    out_.problems.push_back(refusal(name, "the folder holds no MP3 files"));
    return;
  }
  for (const std::string& path : found.files) file(path);
  out_.notAdded += static_cast<int>(found.notTaken);
  if (!found.error.empty())
    out_.problems.push_back(refusal(name, "not all of it could be read: " + readerReason(found.error)));
}

}  // namespace

OutsideFiles checkOutsideFiles(const std::vector<std::string>& urisOrPaths, std::size_t room, BatchWork work) {
  Batch batch(room, work);
  for (const std::string& text : urisOrPaths) batch.name(text);
  return batch.take();
}

}  // namespace ravnel
