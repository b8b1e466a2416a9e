#include "platform/qt/outside_files.h"

#include "text/file_url.h"
#include "text/outside_text.h"
#include "text/paths.h"
#include "platform/audio/mp3_file_check.h"
#include "playlist/cannot_open.h"
#include "playlist/m3u_list.h"
#include "platform/disk/regular_file.h"
#include "platform/patience.h"

#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace ravnel {
namespace {

// A list longer than this is not a playlist anyone wrote; reading it whole would only cost memory.
constexpr std::size_t kLargestList = 16 << 20;

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

constexpr std::chrono::milliseconds kArgumentLookMs = patience::kArgumentLook;

// A name quoted in a message is bounded: a line of megabytes must not reach the status line.
std::string refusal(std::string_view name, std::string_view why) {
  return cannotOpen(shortened(name, kLongestShownName), why);
}

bool full(const OutsideFiles& out, std::size_t room) { return out.playable.size() >= room; }

void addFile(const std::string& path, std::size_t room, OutsideFiles& out) {
  if (full(out, room)) {
    ++out.notAdded;  // not even looked at: the playlist has no row for it
    return;
  }
  if (const std::optional<std::string> problem = whyNotAnMp3File(path))
    out.problems.push_back(refusal(lastComponent(path), *problem));
  else
    out.playable.push_back(path);
}

void addList(const std::string& listPath, std::size_t room, OutsideFiles& out) {
  // Only a regular file is read: a FIFO named like a list would hold this thread for good.
  RegularFileText list = readRegularFile(listPath, kLargestList);
  if (!list.problem.empty()) {
    out.problems.push_back(
        refusal(lastComponent(listPath), list.problem == "too large" ? "the playlist is too large" : list.problem));
    return;
  }
  const std::string folder = parentFolder(listPath);
  const std::string text = listTextAsUtf8(std::move(list.text));
  if (!readsAsPlaylist(text)) {
    out.problems.push_back(refusal(lastComponent(listPath), "not a playlist"));
    return;
  }
  M3uReader reader(text, folder);
  bool anyEntry = false;
  while (!full(out, room)) {
    const std::optional<M3uEntry> next = reader.next();
    if (!next) {
      if (!anyEntry) out.problems.push_back(refusal(lastComponent(listPath), "the playlist names no files"));
      return;
    }
    anyEntry = true;
    const M3uEntry& entry = *next;
    if (!entry.problem.empty()) {
      out.problems.push_back(refusal(entry.line, entry.problem));
    } else if (isM3uList(entry.path)) {
      out.problems.push_back(refusal(lastComponent(entry.path), "a playlist inside a playlist is not read"));
    } else if (!exists(entry.path) && !entry.latin1Path.empty() && exists(entry.latin1Path)) {
      addFile(entry.latin1Path, room, out);
    } else {
      addFile(entry.path, room, out);
    }
  }
  out.notAdded += static_cast<int>(reader.countLeft());  // the rest of the list is not read
}

}  // namespace

std::string uriForArgument(const std::string& argument, const std::string& currentFolder) {
  if (argument.empty()) return {};  // names no file; refused where it is checked, not taken as "."
  // Only a name that reads as a URL is looked for on the disk, and only briefly: a second start
  // hands its files over without waiting on them; the running player checks them.
  if (looksLikeUrl(argument) &&
      !existsWithin(argument.starts_with(kPathSeparator) ? argument : joinPath(currentFolder, argument),
                    kArgumentLookMs))
    return escapedNonAscii(argument);
  const std::filesystem::path path = argument.starts_with(kPathSeparator)
                                         ? std::filesystem::path(argument)
                                         : std::filesystem::path(currentFolder) / argument;
  return fileUrlFromPath(path.lexically_normal().string());
}

OutsideFiles checkOutsideFiles(const std::vector<std::string>& urisOrPaths, std::size_t room) {
  OutsideFiles out;
  for (const std::string& text : urisOrPaths) {
    if (full(out, room)) {
      ++out.notAdded;
      continue;
    }
    std::string path = text;
    if (text.empty()) {
      out.problems.push_back(refusal("\"\"", "the name is empty"));
      continue;
    }
    if (text.size() > 3 * kLongestPath) {  // too long even as a URL of escapes: not decoded
      out.problems.push_back(refusal(text, "the name is too long for a file"));
      continue;
    }
    if (looksLikeUrl(text)) {
      LocalPath local = pathFromFileUrl(text);
      if (!local.problem.empty()) {
        out.problems.push_back(refusal(text, local.problem));
        continue;
      }
      path = std::move(local.path);
    } else if (text.find('\0') != std::string::npos) {
      out.problems.push_back(
          refusal(text.substr(0, text.find('\0')), "the name holds a NUL byte, which no file name can"));
      continue;
    } else if (!text.starts_with(kPathSeparator)) {
      // Over D-Bus the sender's folder is not known: taken from ours it would be another file.
      out.problems.push_back(refusal(text, "a relative name, and the folder it is relative to is not known"));
      continue;
    }
    if (path.size() > kLongestPath) {
      out.problems.push_back(refusal(lastComponent(path), "the name is too long for a file"));
      continue;
    }
    path = lexicallyNormal(path);
    if (isM3uList(path))
      addList(path, room, out);
    else
      addFile(path, room, out);
  }
  return out;
}

std::string problemSummary(const std::vector<std::string>& problems) {
  if (problems.empty()) return {};
  if (problems.size() == 1) return problems.front();
  return problems.front() + " (and " + std::to_string(problems.size() - 1) + " more not opened)";
}

OutsideFileOpener::OutsideFileOpener(Done done, Late late, QObject* parent)
    : QObject(parent), done_(std::move(done)), late_(std::move(late)), calls_(kBatchPatience) {}

void OutsideFileOpener::open(QStringList urisOrPaths, std::size_t room) {
  if (urisOrPaths.isEmpty()) return;
  // Only a bounded piece of the first name is looked at here, for the message should the batch
  // hang: a name of megabytes is converted and refused on the batch's own thread.
  std::string first = urisOrPaths.front().left(3 * kLongestPath + 1).toStdString();
  if (looksLikeUrl(first)) first = pathFromFileUrl(first).path;
  const std::string name =
      shortened(first.empty() ? urisOrPaths.front().left(kLongestShownName).toStdString() : lastComponent(first),
                kLongestShownName);
  calls_.start(
      [this, uris = std::move(urisOrPaths), room]() -> OutsideCalls::TakeIn {
        std::vector<std::string> batch;
        batch.reserve(static_cast<std::size_t>(uris.size()));
        for (const QString& uri : uris) batch.push_back(uri.toStdString());
        auto files = std::make_shared<OutsideFiles>(checkOutsideFiles(batch, room));
        return [this, files] { done_(std::move(*files)); };
      },
      [this, name] {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kBatchPatience).count();
        if (late_)
          late_("Cannot open " + name + ": the file has not answered for " + std::to_string(seconds) + " seconds");
      });
}

}  // namespace ravnel
