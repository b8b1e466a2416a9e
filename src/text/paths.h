#pragma once
// Path helpers shared by the catalogue, the playlist and the play routine. Paths are the lister's
// own bytes; nothing here touches the disk.
#include <string>
#include <string_view>

namespace ravnel {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The folder path without its trailing separators. A volume root keeps one ("/" stays "/"), so a
// folder is never the empty path; on Windows "D:\" becomes "D:".
std::string withoutTrailingSeparator(std::string_view path);

// The last component of a path, trailing separators ignored: "/home/ann/rock" and
// "/home/ann/rock/" give "rock", "/" gives "/", a path without a separator is its own name.
std::string lastComponent(std::string_view path);

// The folder that holds the file at path, as the playlist's folder column keeps it: "/m/a.mp3"
// gives "/m", "/a.mp3" gives "/", a bare name gives ".".
std::string parentFolder(std::string_view path);

// A folder as the folder label shows it: its last component, upper-cased ("ROCK" for
// "/home/ann/Music/Rock", "/" for "/").
std::string folderLabel(std::string_view folder);

// The same two as views into path, for loops over many rows; valid while path's text is.
std::string_view withoutTrailingSeparatorView(std::string_view path);
std::string_view lastComponentView(std::string_view path);

// The folder prefix of a path, as List11 holds it: path and a separator, unless path already ends
// with one ("" gives the separator alone).
std::string folderPrefix(std::string_view path, char separator = kPathSeparator);

// folder, a separator and name, without doubling the separator when folder already ends in one:
// the folder prefix and the name, or the name alone when folder is "".
std::string joinPath(std::string_view folder, std::string_view name);

// path with "." components and doubled separators dropped and each ".." taking the component before
// it away, without asking the disk (a ".." after a symlink is taken as written): "/m/sub/../x.mp3"
// gives "/m/x.mp3", "/.." gives "/", a relative path keeps the ".." it cannot take away.
std::string lexicallyNormal(std::string_view path);

}  // namespace ravnel
