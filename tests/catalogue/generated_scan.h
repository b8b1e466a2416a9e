#pragma once
// Random scans for property tests: trees of awkward names (duplicates across folders, "----"
// inside names, case variants, non-ASCII and ill-formed UTF-8), laid out the way the walk leaves
// them: every folder's files together, in name order.
#include "catalogue/catalogue_lists.h"
#include "catalogue/walk.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ravnel::testing {

struct ScannedFolder {
  std::string path;                // as the lister spells it, no trailing '/' unless a root "/"
  std::vector<std::string> names;  // MP3 file names
};

struct GeneratedScan {
  std::string root;
  std::vector<ScannedFolder> folders;  // in walk order
  int fileCount() const {
    int n = 0;
    for (const ScannedFolder& f : folders) n += static_cast<int>(f.names.size());
    return n;
  }
};

inline const std::vector<std::string>& awkwardWords() {
  static const std::vector<std::string> words = {
      "song",        "Song",    "SONG",     "a----b",  "----",    "x-",  "rock",     "Rock",    "rock classics",
      "best",        "Straße",  "STRASSE",  "strasse", "Ünïcödé", "ÆØÅ", "İstanbul", "ΣΊΣΥΦΟΣ", "日本語",
      "bad\xff\xfe", "caf\xc3", "\xe2\x82", "what?",   "a b",     "12",  "2",        "z"};
  return words;
}

class ScanGenerator {
 public:
  explicit ScanGenerator(std::uint32_t seed) : random_(seed) {}

  std::string word() { return pick(awkwardWords()); }

  std::string fileName() {
    static const std::vector<std::string> extensions = {".mp3", ".MP3", ".Mp3"};
    std::string name = word();
    if (chance(0.3)) name += " " + word();
    if (chance(0.3)) name += std::to_string(number(0, 20));
    return name + pick(extensions);
  }

  GeneratedScan scan(int maxFolders, int maxFilesPerFolder) {
    static const std::vector<std::string> roots = {"/", "/home/ann", "/media/ann/USB STICK"};
    GeneratedScan result;
    result.root = pick(roots);
    std::set<std::string> used;
    const int folders = number(0, maxFolders);
    for (int f = 0; f < folders; ++f) {
      std::string path = chance(0.1) ? result.root : folderBelow(result.root, number(1, 5));
      if (!used.insert(path).second) continue;
      ScannedFolder folder{path, {}};
      std::set<std::string> names;  // a folder holds each name once
      const int files = number(1, maxFilesPerFolder);
      for (int i = 0; i < files; ++i) names.insert(fileName());
      folder.names.assign(names.begin(), names.end());
      sortNames(folder.names);
      result.folders.push_back(std::move(folder));
    }
    return result;
  }

  int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

 private:
  std::string folderBelow(const std::string& root, int depth) {
    std::string path = root;
    for (int i = 0; i < depth; ++i) {
      if (path.back() != '/') path += '/';
      path += word();
    }
    return path;
  }

  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(number(0, static_cast<int>(items.size()) - 1))];
  }

  std::mt19937 random_;
};

// Appends the scan's rows to the scan lists exactly as the walk does.
inline void fillScanLists(const GeneratedScan& scan, ScanLists& lists, bool collectFileNames = true) {
  for (const ScannedFolder& folder : scan.folders) {
    const std::string prefix = folderPrefix(folder.path, '/');
    for (const std::string& name : folder.names) lists.addFound(prefix, name, collectFileNames);
  }
}

}  // namespace ravnel::testing
