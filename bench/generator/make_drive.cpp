// Writes a synthetic drive for the walk benchmarks. All files are empty; the walk only reads names.
// The same seed always gives the same drive. --scale N divides every count by N. The shapes:
//
//   bushy      (the default) 20,000 folders, 30,000 MP3 files (some named .MP3 or .Mp3), 100,000
//              other files, dot-folders, deep chains of folders; folders hang below shallow ones,
//              like artist / album / disc trees (--scale 10: 2,000 folders, one deep chain)
//   deep       20,000 folders, each below a random earlier one (deep and uneven: a few long
//              branches, many short ones), 30,000 MP3 and 60,000 other files
//   wide-one   one folder of 20,000 files, 15,000 of them MP3
//   wide-many  1,000 folders side by side in the root, 1 to 6 MP3 files and 0 to 3 others each
//
//   bench_make_drive DIR [--seed N] [--scale N] [--shape bushy|deep|wide-one|wide-many]
#include "support/synthetic_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using ravnel::bench::NameSource;

enum class Shape { Bushy, Deep, WideOne, WideMany };

int folderCount = 20000;
int mp3Count = 30000;
int otherCount = 100000;
int chainCount = 10;
constexpr int kChainDepth = 40;

struct Folder {
  std::string path;  // relative to the drive root; "" is the root
  int depth = 0;
  bool hidden = false;  // a dot-folder or below one: the player passes over it
};

bool makeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  std::fprintf(stderr, "cannot create %s: %s\n", path.c_str(), std::strerror(errno));
  return false;
}

bool makeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  ::close(fd);
  return true;
}

std::string join(const std::string& root, const std::string& relative) {
  return relative.empty() ? root : root + "/" + relative;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [--seed N] [--scale N] [--shape bushy|deep|wide-one|wide-many]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  std::uint32_t seed = 1;
  int scale = 1;
  Shape shape = Shape::Bushy;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--seed") {
      seed = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (option == "--scale" && std::atoi(value.c_str()) >= 1) {
      scale = std::atoi(value.c_str());
    } else if (option == "--shape" &&
               (value == "bushy" || value == "deep" || value == "wide-one" || value == "wide-many")) {
      shape = value == "bushy"      ? Shape::Bushy
              : value == "deep"     ? Shape::Deep
              : value == "wide-one" ? Shape::WideOne
                                    : Shape::WideMany;
    } else {
      std::fprintf(stderr, "usage: %s DIR [--seed N] [--scale N] [--shape bushy|deep|wide-one|wide-many]\n", argv[0]);
      return 2;
    }
  }
  if (shape == Shape::Deep) otherCount = 60000;
  if (shape == Shape::WideOne) folderCount = 1, mp3Count = 15000, otherCount = 5000;
  if (shape == Shape::WideMany) folderCount = 1000;
  if (shape != Shape::Bushy) chainCount = 0;
  folderCount = std::max(1, folderCount / scale);
  mp3Count /= scale;
  otherCount /= scale;
  if (chainCount) chainCount = std::max(1, chainCount / scale);

  std::error_code error;
  if (std::filesystem::exists(root, error) && !std::filesystem::is_empty(root, error)) {
    std::fprintf(stderr, "%s exists and is not empty; give a new or empty folder\n", root.c_str());
    return 1;
  }
  std::filesystem::create_directories(root, error);

  NameSource names(seed);
  std::vector<Folder> folders;
  folders.reserve(folderCount + 1);
  folders.push_back(Folder{});

  // Deep chains first, so the rest of the tree does not grow below them.
  std::vector<std::size_t> chainEnds;
  for (int chain = 0; chain < chainCount; ++chain) {
    std::string path = "deep " + std::to_string(chain);
    folders.push_back(Folder{path, 1, false});
    for (int level = 2; level <= kChainDepth; ++level) {
      path += "/level " + std::to_string(level);
      folders.push_back(Folder{path, level, false});
    }
    chainEnds.push_back(folders.size() - 1);
  }
  // Parents are drawn from the folders made so far: for a bushy tree shallow ones only, like
  // artist / album / disc folders; for a deep one any; for a wide one the root. About 2% are
  // dot-folders.
  std::vector<std::size_t> parents{0};
  int serial = 0;
  while (static_cast<int>(folders.size()) - 1 < folderCount) {
    const std::size_t drawn = shape == Shape::Bushy  ? parents[names.below(static_cast<std::uint32_t>(parents.size()))]
                              : shape == Shape::Deep ? names.below(static_cast<std::uint32_t>(folders.size()))
                                                     : 0;
    const Folder& parent = folders[drawn];
    const bool dot = shape != Shape::WideOne && names.chance(2);
    std::string name = names.folderName(serial++);
    if (dot) name.insert(name.begin(), '.');
    Folder folder{parent.path.empty() ? name : parent.path + "/" + name, parent.depth + 1, parent.hidden || dot};
    // Most dot-folders are leaves (caches, thumbnails); a few hold trees of their own.
    if (folder.depth < 5 && (!dot || names.chance(20))) parents.push_back(folders.size());
    folders.push_back(std::move(folder));
  }

  for (std::size_t i = 1; i < folders.size(); ++i)
    if (!makeFolder(join(root, folders[i].path))) return 1;

  int visibleMp3 = 0, hiddenMp3 = 0, upperMp3 = 0;
  auto place = [&](const Folder& folder, const std::string& name, bool mp3) {
    if (!makeFile(join(root, folder.path) + "/" + name)) std::exit(1);
    if (!mp3) return;
    (folder.hidden ? hiddenMp3 : visibleMp3)++;
    if (name.compare(name.size() - 4, 4, ".mp3") != 0) ++upperMp3;
  };
  int mp3 = 0;
  if (shape == Shape::WideMany) {
    // A few files in every folder, and none in the root.
    int other = 0;
    for (std::size_t i = 1; i < folders.size(); ++i) {
      for (std::uint32_t n = 1 + names.below(6); n > 0; --n) place(folders[i], names.trackName(mp3++), true);
      for (std::uint32_t n = names.below(4); n > 0; --n) place(folders[i], names.otherName(other++), false);
    }
    otherCount = other;
  } else {
    for (std::size_t end : chainEnds) place(folders[end], names.trackName(mp3++), true);
    const bool oneFolder = shape == Shape::WideOne;  // all of it in the root's one folder
    for (int i = 0; i < 5 && !oneFolder; ++i) place(folders[0], names.trackName(mp3++), true);  // the root's own
    while (mp3 < mp3Count) {
      const Folder& folder = folders[1 + names.below(folderCount)];
      place(folder, names.trackName(mp3++), true);
    }
    for (int i = 0; i < otherCount; ++i)
      place(folders[oneFolder ? 1 : names.below(folderCount + 1)], names.otherName(i), false);
  }

  int hiddenFolders = 0, deepest = 0;
  for (const Folder& folder : folders) {
    hiddenFolders += folder.hidden;
    deepest = std::max(deepest, folder.depth);
  }
  std::printf(
      "%s: %d folders (%d hidden), %d MP3 files (%d in hidden folders, %d named .MP3 or .Mp3), "
      "%d other files, deepest folder %d levels down\n",
      root.c_str(), static_cast<int>(folders.size()) - 1, hiddenFolders, visibleMp3 + hiddenMp3, hiddenMp3, upperMp3,
      otherCount, deepest);
  return 0;
}
