#pragma once
// Deterministic names for synthetic music collections: the drive generator and the in-memory
// catalogues of the benchmarks draw from the same words, so both look like one user's music.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ravnel::bench {

// mt19937's output is fixed by the standard, and the reductions below are our own, so one seed
// gives the same names with every compiler and library.
class NameSource {
 public:
  explicit NameSource(std::uint32_t seed) : random_(seed) {}

  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }
  bool chance(std::uint32_t percent) { return below(100) < percent; }

  std::string word() {
    static constexpr std::string_view kWords[] = {
        "love",    "night",  "river",   "blue",    "fire",   "dream",  "city",   "rain",     "heart",   "light",
        "summer",  "shadow", "ocean",   "gold",    "winter", "road",   "sky",    "stone",    "wild",    "silver",
        "moon",    "dance",  "echo",    "paper",   "glass",  "storm",  "garden", "electric", "morning", "velvet",
        "highway", "island", "thunder", "crystal", "harbor", "mirror", "north",  "machine",  "empire",  "orchid",
        "café",    "björk",  "señor",   "straße",  "ænima",  "żółw",   "東京",   "mañana",   "über",    "naïve"};
    const std::string_view w = kWords[below(std::size(kWords))];
    // Mostly plain words; some start upper-case, as tags and rips often write them.
    if (chance(40) && static_cast<unsigned char>(w[0]) < 0x80) {
      std::string upper(w);
      upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
      return upper;
    }
    return std::string(w);
  }

  std::string words(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      if (i) out += ' ';
      out += word();
    }
    return out;
  }

  // "07 - River Blue Night 1234.mp3"; unique through `serial`. About 5% end in .MP3, 1% in .Mp3.
  std::string trackName(int serial) {
    const std::uint32_t ending = below(100);
    const char* extension = ending < 5 ? ".MP3" : ending < 6 ? ".Mp3" : ".mp3";
    std::string name = twoDigits(1 + below(20)) + " - " + words(1 + static_cast<int>(below(3))) + " " +
                       std::to_string(serial) + extension;
    return name;
  }

  // Files that are not MP3 files, some of them nearly so.
  std::string otherName(int serial) {
    static constexpr std::string_view kEndings[] = {".jpg", ".txt", ".flac",    ".m4a", ".nfo", ".cue", ".ogg",
                                                    ".png", ".log", ".mp3.bak", "_mp3", ".mp4", ".m3u", ".wav"};
    return words(1 + static_cast<int>(below(2))) + " " + std::to_string(serial) +
           std::string(kEndings[below(std::size(kEndings))]);
  }

  std::string folderName(int serial) { return words(1 + static_cast<int>(below(2))) + " " + std::to_string(serial); }

 private:
  static std::string twoDigits(std::uint32_t n) {
    std::string text = std::to_string(n);
    if (n < 10) text.insert(text.begin(), '0');
    return text;
  }

  std::mt19937 random_;
};

// One row of a scan as the walk would give it: the folder prefix and the file name.
struct ScanRow {
  std::string prefix;  // ends with '/'
  std::string name;
};

// `count` scan rows below `root` in walk order: folders of 1 to 20 files, two or three levels deep.
inline std::vector<ScanRow> syntheticScan(const std::string& root, int count, std::uint32_t seed = 20261222) {
  NameSource names(seed);
  std::vector<ScanRow> rows;
  rows.reserve(static_cast<std::size_t>(count));
  int folder = 0;
  while (static_cast<int>(rows.size()) < count) {
    std::string prefix = root + "/" + names.folderName(folder++) + "/";
    if (names.chance(70)) prefix += names.folderName(folder++) + "/";
    if (names.chance(30)) prefix += names.folderName(folder++) + "/";
    const int files = 1 + static_cast<int>(names.below(20));
    for (int i = 0; i < files && static_cast<int>(rows.size()) < count; ++i)
      rows.push_back(ScanRow{prefix, names.trackName(static_cast<int>(rows.size()))});
  }
  return rows;
}

}  // namespace ravnel::bench
