#pragma once
// M3U and M3U8 playlists handed to the player from outside: which lines are entries and which file
// each names. Plain text work; the caller reads the list and checks the files.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravnel {

// True for a name ending in ".m3u" or ".m3u8", in any case.
bool isM3uList(std::string_view path);

struct M3uEntry {
  std::string path;        // the file the line names, when problem is empty
  std::string latin1Path;  // the same line read as Latin-1, when its bytes are not UTF-8 (else "")
  std::string problem;     // why the line names no file on this computer
  std::string line;        // the line as written (shortened), to name it in a message
};

// A list's bytes as UTF-8: a list written in UTF-16 (with its byte-order mark, or without one when
// its zero bytes fall in every other place, as UTF-16 puts them in the high half of each letter of
// a path) is decoded; any other list is taken as it is.
std::string listTextAsUtf8(std::string bytes);

// Whether a list's text (as listTextAsUtf8 gives it) reads as a list of names at all: no NUL
// byte, which no name can hold, and control characters no more than a stray few. A picture or
// random bytes named .m3u are "not a playlist", rather than thousands of names that are no file.
bool readsAsPlaylist(std::string_view text);

// The entries of a list's text in order. Blank lines and comments ("#EXTM3U", "#EXTINF:...") are
// skipped; a leading byte-order mark and LF, CRLF or CR line ends are not part of any entry, nor
// are blanks before a name. A relative path is taken from listFolder, and "." and ".." are taken
// out as written; a file: URL is decoded, any other URL is refused, and so is a line with a NUL
// byte or a path longer than a file's can be.
std::vector<M3uEntry> m3uEntries(std::string_view text, std::string_view listFolder);

// The same entries one at a time, so that a list is not read past what the playlist can take.
class M3uReader {
 public:
  M3uReader(std::string_view text, std::string_view listFolder);
  // The next entry; nothing at the end of the list.
  std::optional<M3uEntry> next();
  // How many entries are left, without reading them.
  std::size_t countLeft() const;

 private:
  std::string_view text_;
  std::string_view listFolder_;
};

}  // namespace ravnel
