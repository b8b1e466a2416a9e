#pragma once
// file: URLs as file managers, the desktop's media controls and our own second start pass them.
// Plain string work on the file system's bytes; nothing here touches the disk.
#include <string>
#include <string_view>

namespace ravnel {

// A local path, or why the text names none ("files on other computers cannot be played ...").
struct LocalPath {
  std::string path;     // the bytes of the path, when problem is empty
  std::string problem;  // plain words for the status line
};

// True when text reads as a URL rather than a path: "file:" (any case) followed by anything, or
// some other scheme followed by "//" ("http://...").
bool looksLikeUrl(std::string_view text);

// The path a file: URL names, its percent escapes decoded to bytes. "file:///p", "file:/p" and
// "file://localhost/p" are local; another host, another scheme, a relative path, an escaped NUL
// byte or an escaped separator (%2F; no file name can hold either) are refused. A query or fragment is not part of the
// path.
LocalPath pathFromFileUrl(std::string_view url);

// The file: URL of an absolute path; every byte outside the unreserved set is percent-escaped, so
// any name survives the trip, whatever its encoding.
std::string fileUrlFromPath(std::string_view absolutePath);

// url with each byte outside ASCII (and each control byte) percent-escaped: a URL typed with raw
// bytes of any encoding becomes plain text that decodes back to the same bytes.
std::string escapedNonAscii(std::string_view url);

}  // namespace ravnel
