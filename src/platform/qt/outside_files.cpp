#include "platform/qt/outside_files.h"

#include "text/file_url.h"
#include "text/paths.h"
#include "platform/audio/mp3_file_check.h"
#include "playlist/cannot_open.h"
#include "playlist/m3u_list.h"
#include "platform/disk/regular_file.h"
#include "platform/qt/post_to_thread.h"

#include <filesystem>
#include <sys/stat.h>

namespace ravnel {
namespace {

// A list longer than this is not a playlist anyone wrote; reading it whole would only cost memory.
constexpr std::size_t kLargestList = 16 << 20;

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

void addFile(const std::string& path, OutsideFiles& out) {
  if (const std::optional<std::string> problem = whyNotAnMp3File(path))
    out.problems.push_back(cannotOpen(lastComponent(path), *problem));
  else
    out.playable.push_back(path);
}

void addList(const std::string& listPath, OutsideFiles& out) {
  // Only a regular file is read: a FIFO named like a list would hold this thread for good.
  RegularFileText list = readRegularFile(listPath, kLargestList);
  if (!list.problem.empty()) {
    out.problems.push_back(
        cannotOpen(lastComponent(listPath), list.problem == "too large" ? "the playlist is too large" : list.problem));
    return;
  }
  const std::string& text = list.text;
  for (const M3uEntry& entry : m3uEntries(text, parentFolder(listPath))) {
    if (!entry.problem.empty()) {
      out.problems.push_back(cannotOpen(entry.line, entry.problem));
    } else if (isM3uList(entry.path)) {
      out.problems.push_back(cannotOpen(lastComponent(entry.path), "a playlist inside a playlist is not read"));
    } else if (!exists(entry.path) && !entry.latin1Path.empty() && exists(entry.latin1Path)) {
      addFile(entry.latin1Path, out);
    } else {
      addFile(entry.path, out);
    }
  }
}

}  // namespace

std::string uriForArgument(const std::string& argument, const std::string& currentFolder) {
  const bool isFile = exists(argument.starts_with(kPathSeparator) ? argument : joinPath(currentFolder, argument));
  if (!isFile && looksLikeUrl(argument)) return escapedNonAscii(argument);
  const std::filesystem::path path = argument.starts_with(kPathSeparator)
                                         ? std::filesystem::path(argument)
                                         : std::filesystem::path(currentFolder) / argument;
  return fileUrlFromPath(path.lexically_normal().string());
}

OutsideFiles checkOutsideFiles(const std::vector<std::string>& urisOrPaths) {
  OutsideFiles out;
  for (const std::string& text : urisOrPaths) {
    std::string path = text;
    if (looksLikeUrl(text)) {
      LocalPath local = pathFromFileUrl(text);
      if (!local.problem.empty()) {
        out.problems.push_back(cannotOpen(text, local.problem));
        continue;
      }
      path = std::move(local.path);
    } else if (text.find('\0') != std::string::npos) {
      out.problems.push_back(
          cannotOpen(text.substr(0, text.find('\0')), "the name holds a NUL byte, which no file name can"));
      continue;
    }
    if (isM3uList(path))
      addList(path, out);
    else
      addFile(path, out);
  }
  return out;
}

std::string problemSummary(const std::vector<std::string>& problems) {
  if (problems.empty()) return {};
  if (problems.size() == 1) return problems.front();
  return problems.front() + " (and " + std::to_string(problems.size() - 1) + " more not opened)";
}

OutsideFileOpener::OutsideFileOpener(Done done, QObject* parent) : QObject(parent), done_(std::move(done)) {
  pool_.setMaxThreadCount(1);  // one batch at a time keeps them in order
}

OutsideFileOpener::~OutsideFileOpener() {
  pool_.clear();
  pool_.waitForDone();
}

void OutsideFileOpener::open(std::vector<std::string> urisOrPaths) {
  pool_.start([this, batch = std::move(urisOrPaths)] {
    OutsideFiles files = checkOutsideFiles(batch);
    // Dropped if this object is gone by then (its destructor waits for this task).
    postToThreadOf(this, [this, files = std::move(files)]() mutable { done_(std::move(files)); });
  });
}

}  // namespace ravnel
