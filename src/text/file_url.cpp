#include "text/file_url.h"

#include "text/hex_escapes.h"

#include <algorithm>

namespace ravnel {
namespace {

bool asciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool asciiAlnum(char c) { return asciiAlpha(c) || (c >= '0' && c <= '9'); }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                    [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

// The length of the scheme before ':', or 0 when the text does not start with one.
std::size_t schemeLength(std::string_view text) {
  if (text.empty() || !asciiAlpha(text[0])) return 0;
  std::size_t i = 1;
  while (i < text.size() && (asciiAlnum(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.')) ++i;
  return i < text.size() && text[i] == ':' ? i : 0;
}

LocalPath refused(std::string problem) { return LocalPath{{}, std::move(problem)}; }

}  // namespace

bool looksLikeUrl(std::string_view text) {
  const std::size_t scheme = schemeLength(text);
  if (scheme == 0) return false;
  if (startsWithNoCase(text, "file:")) return true;
  return text.substr(scheme + 1).starts_with("//");
}

LocalPath pathFromFileUrl(std::string_view url) {
  if (!startsWithNoCase(url, "file:"))
    return refused(schemeLength(url) > 0 ? "only files on this computer can be played" : "not a file: URL");
  std::string_view rest = url.substr(5);
  rest = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost")))
      return refused("files on other computers cannot be played (host " + std::string(host) + ")");
    if (slash == std::string_view::npos) return refused("the URL names no file");
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return refused("the URL names no file");
  // An escaped separator is a slash inside a name, which no file name can hold; decoded, it would
  // name another file.
  for (std::size_t at = rest.find('%'); at != std::string_view::npos; at = rest.find('%', at + 1))
    if (at + 2 < rest.size() && rest[at + 1] == '2' && (rest[at + 2] == 'F' || rest[at + 2] == 'f'))
      return refused("the name holds an escaped separator (%2F), which no file name can");
  std::string path = decodeHexEscapes(rest, "%");
  if (path.find('\0') != std::string::npos) return refused("the name holds a NUL byte, which no file name can");
  return LocalPath{std::move(path), {}};
}

static void appendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 15]);
}

std::string escapedNonAscii(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F)
      appendEscaped(out, byte);
    else
      out.push_back(c);
  }
  return out;
}

std::string fileUrlFromPath(std::string_view absolutePath) {
  std::string url = "file://";
  url.reserve(url.size() + absolutePath.size() * 3);
  for (const char c : absolutePath) {
    if (asciiAlnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url.push_back(c);
    } else {
      appendEscaped(url, static_cast<unsigned char>(c));
    }
  }
  return url;
}

}  // namespace ravnel
