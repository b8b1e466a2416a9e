#include "playlist/m3u_list.h"

#include "text/file_url.h"
#include "text/paths.h"
#include "text/letter_case.h"

namespace ravnel {
namespace {

std::string latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

std::string resolved(std::string_view line, std::string_view listFolder) {
  if (!line.empty() && line.front() == kPathSeparator) return std::string(line);
  return joinPath(listFolder, line);
}

}  // namespace

bool isM3uList(std::string_view path) {
  const std::string name = lastComponent(path);
  return (name.size() > 4 && equalIgnoringCase(std::string_view(name).substr(name.size() - 4), ".m3u")) ||
         (name.size() > 5 && equalIgnoringCase(std::string_view(name).substr(name.size() - 5), ".m3u8"));
}

namespace {

// The next line that is neither blank nor a comment, taken off the front of text.
std::optional<std::string_view> nextEntryLine(std::string_view& text) {
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    return line;
  }
  return std::nullopt;
}

}  // namespace

M3uReader::M3uReader(std::string_view text, std::string_view listFolder) : text_(text), listFolder_(listFolder) {
  if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
}

std::optional<M3uEntry> M3uReader::next() {
  const std::optional<std::string_view> found = nextEntryLine(text_);
  if (!found) return std::nullopt;
  const std::string_view line = *found;
  M3uEntry entry;
  entry.line = std::string(line);
  if (looksLikeUrl(line)) {
    LocalPath local = pathFromFileUrl(line);
    entry.path = std::move(local.path);
    entry.problem = std::move(local.problem);
  } else {
    entry.path = resolved(line, listFolder_);
    if (!isValidUtf8(line)) entry.latin1Path = resolved(latin1ToUtf8(line), listFolder_);
  }
  return entry;
}

std::size_t M3uReader::countLeft() const {
  std::string_view rest = text_;
  std::size_t count = 0;
  while (nextEntryLine(rest)) ++count;
  return count;
}

std::vector<M3uEntry> m3uEntries(std::string_view text, std::string_view listFolder) {
  std::vector<M3uEntry> entries;
  M3uReader reader(text, listFolder);
  while (std::optional<M3uEntry> entry = reader.next()) entries.push_back(std::move(*entry));
  return entries;
}

}  // namespace ravnel
