#include "playlist/m3u_list.h"

#include "text/file_url.h"
#include "text/paths.h"
#include "text/letter_case.h"
#include "text/outside_text.h"
#include "text/utf8.h"

#include <algorithm>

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
  if (!line.empty() && line.front() == kPathSeparator) return lexicallyNormal(line);
  return lexicallyNormal(joinPath(listFolder, line));
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const long u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const long low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
        i += 2;
        continue;
      }
    }
    appendUtf8(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u, out);  // a lone surrogate names nothing
  }
  return out;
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
  // Blanks before a name are the list's indentation, not part of it.
  const std::string_view line = found->substr(found->find_first_not_of(" \t"));
  M3uEntry entry;
  entry.line = shortened(line.substr(0, line.find('\0')), kLongestShownName);
  if (line.find('\0') != std::string_view::npos) {
    entry.problem = "the name holds a NUL byte, which no file name can";
  } else if (line.size() > 3 * kLongestPath) {  // too long even as a URL of escapes
    entry.problem = "the name is too long for a file";
  } else if (looksLikeUrl(line)) {
    LocalPath local = pathFromFileUrl(line);
    entry.path = std::move(local.path);
    entry.problem = std::move(local.problem);
  } else {
    entry.path = resolved(line, listFolder_);
    if (!isValidUtf8(line)) entry.latin1Path = resolved(latin1ToUtf8(line), listFolder_);
  }
  if (entry.problem.empty() && entry.path.size() > kLongestPath) {
    entry.problem = "the name is too long for a file";
    entry.path.clear();
    entry.latin1Path.clear();
  }
  return entry;
}

std::size_t M3uReader::countLeft() const {
  std::string_view rest = text_;
  std::size_t count = 0;
  while (nextEntryLine(rest)) ++count;
  return count;
}

std::string listTextAsUtf8(std::string bytes) {
  if (bytes.starts_with("\xFF\xFE")) return utf16ToUtf8(std::string_view(bytes).substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return utf16ToUtf8(std::string_view(bytes).substr(2), true);
  // Without a mark: the zero bytes of a path's letters, judged on the list's start.
  const std::size_t judged = std::min<std::size_t>(bytes.size(), 4096) & ~std::size_t{1};
  std::size_t evenZeros = 0, oddZeros = 0;
  for (std::size_t i = 0; i < judged; i += 2) {
    evenZeros += bytes[i] == '\0';
    oddZeros += bytes[i + 1] == '\0';
  }
  const std::size_t pairs = judged / 2;
  if (pairs >= 2 && oddZeros * 2 > pairs && evenZeros * 8 < oddZeros) return utf16ToUtf8(bytes, false);
  if (pairs >= 2 && evenZeros * 2 > pairs && oddZeros * 8 < evenZeros) return utf16ToUtf8(bytes, true);
  return bytes;
}

bool readsAsPlaylist(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  std::size_t controls = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab, line ends, form feed and the end-of-file mark of old editors are what text holds.
    if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != 0x1A) || byte == 0x7F)
      ++controls;
  }
  return controls <= 4 || controls * 64 <= text.size();
}

std::vector<M3uEntry> m3uEntries(std::string_view text, std::string_view listFolder) {
  std::vector<M3uEntry> entries;
  M3uReader reader(text, listFolder);
  while (std::optional<M3uEntry> entry = reader.next()) entries.push_back(std::move(*entry));
  return entries;
}

}  // namespace ravnel
