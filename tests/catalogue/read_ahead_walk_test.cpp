// The walk with directories read ahead on a pool gives, row for row, what the walk that reads
// one directory at a time gives: over generated trees, over trees that change while they are
// walked, at the list limit, on failures, and when a reader never comes back.
#include "catalogue/read_ahead_walk.h"
#include "generated_scan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace ravnel {
namespace {

using namespace std::chrono_literals;
using Rows = std::vector<std::string>;

// A tree in memory that several readers may read at once. It can change while it is walked:
// every read may add or remove an entry somewhere, and each result given is recorded.
class TreeReader : public DirectoryReader {
 public:
  std::map<std::string, DirectoryListing> tree;
  std::set<std::string> unreadable;
  std::map<std::string, std::string> failing;
  double changeChance = 0.0;  // per read
  std::chrono::microseconds latency{0};

  ReadResult read(const std::string& path) override {
    if (latency.count()) std::this_thread::sleep_for(latency);
    std::lock_guard lock(mutex_);
    if (changeChance > 0 && random_.chance(changeChance)) changeSomething();
    ++reads_[path];
    ReadResult result;
    if (unreadable.count(path) || !tree.count(path)) {
      result.status = ReadStatus::Unreadable;
    } else if (failing.count(path)) {
      result.status = ReadStatus::Failed;
      result.error = failing[path];
    } else {
      result.listing = tree[path];
    }
    given_[path] = result;
    return result;
  }

  // The same tree, unread and unchanging.
  std::shared_ptr<TreeReader> copy() const {
    auto twin = std::make_shared<TreeReader>();
    twin->tree = tree;
    twin->unreadable = unreadable;
    twin->failing = failing;
    return twin;
  }

  std::map<std::string, int> reads() {
    std::lock_guard lock(mutex_);
    return reads_;
  }
  std::map<std::string, ReadResult> given() {
    std::lock_guard lock(mutex_);
    return given_;
  }
  void seed(std::uint32_t s) { random_ = testing::ScanGenerator(s); }

 private:
  // Adds or removes a folder or a file in a random directory of the tree.
  void changeSomething() {
    auto it = tree.begin();
    std::advance(it, random_.number(0, static_cast<int>(tree.size()) - 1));
    DirectoryListing& listing = it->second;
    switch (random_.number(0, 3)) {
      case 0: {
        const std::string name = "new" + std::to_string(random_.number(0, 999));
        listing.subdirectories.push_back(name);
        tree[it->first + "/" + name] = {{}, {"fresh.mp3"}};
        break;
      }
      case 1:
        if (!listing.subdirectories.empty()) listing.subdirectories.pop_back();
        break;
      case 2:
        listing.mp3Files.push_back(random_.fileName());
        break;
      default:
        if (!listing.mp3Files.empty()) listing.mp3Files.erase(listing.mp3Files.begin());
        break;
    }
  }

  std::mutex mutex_;
  std::map<std::string, int> reads_;
  std::map<std::string, ReadResult> given_;
  testing::ScanGenerator random_{1};
};

// Gives back exactly what another reader gave, for the walk that reads one directory at a time.
class ReplayReader : public DirectoryReader {
 public:
  explicit ReplayReader(std::map<std::string, ReadResult> given) : given_(std::move(given)) {}
  ReadResult read(const std::string& path) override {
    const auto it = given_.find(path);
    EXPECT_NE(it, given_.end()) << path << " was never read ahead";
    if (it == given_.end()) return ReadResult{ReadStatus::Unreadable, {}, {}};
    return it->second;
  }

 private:
  std::map<std::string, ReadResult> given_;
};

// The shapes of share the readers must keep busy on.
enum class TreeShape {
  Uneven,  // each folder below a random earlier one: a few long branches, many short ones
  Bushy,   // folders below shallow ones only, like artist / album / disc
  Wide,    // every folder in the root, and one of them holding a great many files
  Chains,  // a bushy top with long chains of single folders hanging from it
};

struct NamedTreeShape {
  TreeShape shape;
  const char* name;
};
constexpr NamedTreeShape kTreeShapes[] = {{TreeShape::Uneven, "uneven"},
                                          {TreeShape::Bushy, "bushy"},
                                          {TreeShape::Wide, "wide"},
                                          {TreeShape::Chains, "chains"}};

std::shared_ptr<TreeReader> generatedTree(std::uint32_t seed, int directories, TreeShape shape = TreeShape::Uneven) {
  auto reader = std::make_shared<TreeReader>();
  testing::ScanGenerator random(seed);
  reader->seed(seed);
  std::vector<std::string> paths = {"/d"};
  std::vector<std::string> shallow = {"/d"};  // at most two levels down, for the bushy shapes
  reader->tree["/d"] = {};
  const auto add = [&](const std::string& parent, std::string name) {
    const std::string path = parent + "/" + name;
    if (reader->tree.count(path)) return std::string();
    reader->tree[parent].subdirectories.push_back(std::move(name));
    reader->tree[path] = {};
    paths.push_back(path);
    if (std::count(path.begin(), path.end(), '/') <= 3) shallow.push_back(path);
    return path;
  };
  const auto anyOf = [&](const std::vector<std::string>& from) {
    return from[static_cast<std::size_t>(random.number(0, static_cast<int>(from.size()) - 1))];
  };
  for (int i = 1; i < directories && static_cast<int>(paths.size()) < directories; ++i) {
    const std::string parent = shape == TreeShape::Uneven ? anyOf(paths)
                               : shape == TreeShape::Wide ? "/d"
                                                          : anyOf(shallow);
    std::string name = random.word();
    if (random.chance(0.5)) name += std::to_string(i);
    if (shape == TreeShape::Chains && random.chance(0.1)) {
      std::string link = add(parent, name);
      for (int level = 0; !link.empty() && level < 30; ++level) link = add(link, "level" + std::to_string(level));
      continue;
    }
    add(parent, name);
  }
  for (auto& [path, listing] : reader->tree) {
    std::set<std::string> names;
    const int files = random.number(0, 6);
    for (int f = 0; f < files; ++f) names.insert(random.fileName());
    listing.mp3Files.assign(names.begin(), names.end());
    if (shape == TreeShape::Wide && paths.size() > 1 && path == paths[1])
      for (int f = 0; f < 3000; ++f) listing.mp3Files.push_back("many " + std::to_string(f) + ".mp3");
    std::shuffle(listing.mp3Files.begin(), listing.mp3Files.end(), std::mt19937(seed));
    std::shuffle(listing.subdirectories.begin(), listing.subdirectories.end(), std::mt19937(seed + 1));
    if (path != "/d" && random.chance(0.03)) reader->unreadable.insert(path);
  }
  return reader;
}

struct Walked {
  ScanLists lists;
  WalkResult result;
};

Walked sequential(DirectoryReader& reader, const WalkOptions& options = {}) {
  Walked w;
  w.result = walkDrive("/d", reader, w.lists, options);
  return w;
}

Walked readingAhead(std::shared_ptr<DirectoryReader> reader, const ReadAheadLimits& limits = {},
                    const WalkOptions& options = {}, WalkObserver* observer = nullptr) {
  Walked w;
  w.result = walkDriveReadingAhead("/d", std::move(reader), w.lists, options, observer, limits);
  return w;
}

void expectSameRows(const Walked& ahead, const Walked& reference) {
  EXPECT_EQ(ahead.result.end, reference.result.end);
  EXPECT_EQ(ahead.result.error, reference.result.error);
  EXPECT_EQ(ahead.result.filesFound, reference.result.filesFound);
  EXPECT_EQ(ahead.lists.lstFoundFiles.rows(), reference.lists.lstFoundFiles.rows());
  EXPECT_EQ(ahead.lists.List11.rows(), reference.lists.List11.rows());
  EXPECT_EQ(ahead.lists.List12.rows(), reference.lists.List12.rows());
}

struct PoolShape {
  const char* what;
  ReadAheadLimits limits;
};

void PrintTo(const PoolShape& shape, std::ostream* out) { *out << shape.what; }

class ReadAheadWalk : public ::testing::TestWithParam<PoolShape> {};

// Forty trees of the uneven shape, ten of each other.
std::uint32_t seedsFor(TreeShape shape) { return shape == TreeShape::Uneven ? 40 : 10; }

TEST_P(ReadAheadWalk, GivesTheSequentialWalksRowsOnGeneratedTrees) {
  for (const auto& [shape, name] : kTreeShapes) {
    for (std::uint32_t seed = 1; seed <= seedsFor(shape); ++seed) {
      SCOPED_TRACE(std::string(name) + " tree, seed " + std::to_string(seed));
      const auto tree = generatedTree(seed, 1 + static_cast<int>(seed * 7 % 300), shape);
      const auto reference = tree->copy();
      const Walked expected = sequential(*reference);
      const Walked ahead = readingAhead(tree, GetParam().limits);
      expectSameRows(ahead, expected);
      // Each directory is read once, and only those the walk itself reads.
      std::map<std::string, int> once;
      for (const auto& [path, count] : reference->reads()) once[path] = 1;
      EXPECT_EQ(tree->reads(), once);
    }
  }
}

TEST_P(ReadAheadWalk, TreesChangingWhileWalkedGiveTheOrderOfWhatWasRead) {
  for (const auto& [shape, name] : kTreeShapes) {
    for (std::uint32_t seed = 1; seed <= seedsFor(shape); ++seed) {
      SCOPED_TRACE(std::string(name) + " tree, seed " + std::to_string(seed));
      const auto tree = generatedTree(seed, 150, shape);
      tree->changeChance = 0.3;
      const Walked ahead = readingAhead(tree, GetParam().limits);
      for (const auto& [path, count] : tree->reads()) EXPECT_EQ(count, 1) << path;
      // The same rows as walking, one directory at a time, the very listings the readers were given.
      ReplayReader replay(tree->given());
      expectSameRows(ahead, sequential(replay));
    }
  }
}

TEST_P(ReadAheadWalk, FailureAndListFullEndTheWalkAsTheSequentialWalkDoes) {
  for (const auto& [shape, name] : kTreeShapes) {
    SCOPED_TRACE(std::string(name) + " tree");
    auto tree = generatedTree(7, 200, shape);
    tree->failing[std::next(tree->tree.begin(), 50)->first] = "Input/output error";
    auto reference = tree->copy();
    expectSameRows(readingAhead(tree, GetParam().limits), sequential(*reference));
  }

  auto full = generatedTree(8, 30);
  std::vector<std::string> many;
  for (int i = 0; i < 20000; ++i) many.push_back("f" + std::to_string(100000 + i) + ".mp3");
  full->tree["/d/one"] = {{}, many};
  full->tree["/d/two"] = {{}, many};
  full->tree["/d"].subdirectories.insert(full->tree["/d"].subdirectories.end(), {"one", "two"});
  const auto reference = full->copy();
  const Walked ahead = readingAhead(full, GetParam().limits);
  EXPECT_EQ(ahead.result.end, WalkEnd::ListFull);
  expectSameRows(ahead, sequential(*reference));
}

INSTANTIATE_TEST_SUITE_P(Pools, ReadAheadWalk,
                         ::testing::Values(PoolShape{"one_reader", {1, 1024, 50}},
                                           PoolShape{"eight_readers", {8, 1024, 50}},
                                           PoolShape{"three_readers_two_ahead", {3, 2, 50}},
                                           PoolShape{"sixteen_readers_one_ahead", {16, 1, 50}}),
                         [](const ::testing::TestParamInfo<PoolShape>& info) { return std::string(info.param.what); });

TEST(ReadAheadWalkOrder, FolderScanAndRootWithTrailingSeparator) {
  auto reader = std::make_shared<TreeReader>();
  reader->tree["/"] = {{"m", "a"}, {"b.mp3", "a.mp3"}};
  reader->tree["/m"] = {{}, {"c.mp3"}};
  reader->tree["/a"] = {{}, {"z.MP3"}};
  ScanLists lists;
  lists.List12.append("kept from the last file scan");
  WalkOptions options;
  options.collectFileNames = false;
  const WalkResult result = walkDriveReadingAhead("/", reader, lists, options);
  EXPECT_EQ(result.end, WalkEnd::Completed);
  EXPECT_EQ(lists.lstFoundFiles.rows(), (Rows{"/m/c.mp3", "/a/z.MP3", "/a.mp3", "/b.mp3"}));
  EXPECT_EQ(lists.List11.rows(), (Rows{"/m/", "/a/", "/", "/"}));
  EXPECT_EQ(lists.List12.rows(), (Rows{"kept from the last file scan"}));
}

// Holds the read of one directory until every other directory of the tree has been read (or 10 s
// have passed), and says which it was.
class SlowFirstReader : public DirectoryReader {
 public:
  SlowFirstReader(std::shared_ptr<TreeReader> tree, std::string slow)
      : tree_(std::move(tree)), slow_(std::move(slow)) {}
  ReadResult read(const std::string& path) override {
    if (path == slow_) {
      std::unique_lock lock(mutex_);
      const std::size_t others = tree_->tree.size() - 1;
      othersReadFirst = changed_.wait_for(lock, 10s, [&] { return others_ == others; });
    }
    ReadResult result = tree_->read(path);
    if (path != slow_) {
      std::lock_guard lock(mutex_);
      ++others_;
      changed_.notify_all();
    }
    return result;
  }
  bool othersReadFirst = false;  // set during the slow read

 private:
  std::shared_ptr<TreeReader> tree_;
  std::string slow_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t others_ = 0;
};

// How far the readers run ahead is not tied to the walk's order: while the walk waits on the first
// directory it enters, the thousands after it are read.
TEST(ReadAheadWalkOrder, TheRestOfTheTreeIsReadWhileTheWalkWaitsOnOneSlowDirectory) {
  for (const auto& [shape, name] : kTreeShapes) {
    SCOPED_TRACE(std::string(name) + " tree");
    auto tree = generatedTree(3, 3000, shape);
    tree->unreadable.clear();
    tree->tree["/d"].subdirectories.push_back("~slow");  // sorts last: the walk enters it first
    tree->tree["/d/~slow"] = {{}, {"slow.mp3"}};
    const auto reference = tree->copy();
    auto slow = std::make_shared<SlowFirstReader>(tree, "/d/~slow");
    ReadAheadLimits limits;  // as the window has them, but fewer readers
    limits.readers = 4;
    const Walked ahead = readingAhead(slow, limits);
    EXPECT_TRUE(slow->othersReadFirst);
    expectSameRows(ahead, sequential(*reference));
  }
}

// A directory whose read never returns until the test lets it.
class HangingReader : public DirectoryReader {
 public:
  explicit HangingReader(std::string hangOn) : hangOn_(std::move(hangOn)) {}
  ReadResult read(const std::string& path) override {
    if (path == hangOn_) {
      std::unique_lock lock(mutex_);
      hanging_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
      ++finishedHangs_;
      changed_.notify_all();
      return ReadResult{ReadStatus::Ok, {{"late"}, {"late.mp3"}}, {}};
    }
    if (path == "/d") return ReadResult{ReadStatus::Ok, {{"stuck", "fine"}, {"root.mp3"}}, {}};
    return ReadResult{ReadStatus::Ok, {{}, {"x.mp3"}}, {}};
  }
  bool waitUntilHanging() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [this] { return hanging_; });
  }
  // The read is held now, and has not been let go.
  bool stillHanging() {
    std::lock_guard lock(mutex_);
    return hanging_ && !released_;
  }
  bool releaseAndWait() {
    std::unique_lock lock(mutex_);
    released_ = true;
    changed_.notify_all();
    return changed_.wait_for(lock, 10s, [this] { return finishedHangs_ > 0; });
  }

 private:
  std::string hangOn_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool hanging_ = false, released_ = false;
  int finishedHangs_ = 0;
};

class CancelWhenHanging : public WalkObserver {
 public:
  explicit CancelWhenHanging(HangingReader& reader) : reader_(reader) {}
  bool cancelled() override {
    if (!asked_) {
      asked_ = true;
      waiter_ = std::thread([this] {
        reader_.waitUntilHanging();
        cancel_ = true;
      });
    }
    return cancel_;
  }
  ~CancelWhenHanging() override {
    if (waiter_.joinable()) waiter_.join();
  }

 private:
  HangingReader& reader_;
  bool asked_ = false;
  std::atomic<bool> cancel_{false};
  std::thread waiter_;
};

TEST(ReadAheadWalkCancel, ReturnsWhileAReadHangsAndTheReaderLaterFindsNothingFreed) {
  auto reader = std::make_shared<HangingReader>("/d/stuck");
  std::optional<Walked> walked;
  walked.emplace();
  {
    CancelWhenHanging observer(*reader);
    // Lets the read go should the walk not return within a minute, so that a walk that waits for it
    // fails instead of hanging the suite; the minute measures nothing.
    std::mutex mutex;
    std::condition_variable returnedChanged;
    bool returned = false, rescued = false;
    std::thread rescue([&] {
      std::unique_lock lock(mutex);
      if (returnedChanged.wait_for(lock, 60s, [&] { return returned; })) return;
      rescued = true;
      lock.unlock();
      reader->releaseAndWait();
    });
    walked->result = walkDriveReadingAhead("/d", reader, walked->lists, WalkOptions{}, &observer, {4, 1024, 50});
    const bool hungThroughout = reader->stillHanging();
    {
      std::lock_guard lock(mutex);
      returned = true;
    }
    returnedChanged.notify_all();
    rescue.join();
    EXPECT_TRUE(hungThroughout && !rescued) << "the walk returned only once the read was let go";
  }
  EXPECT_EQ(walked->result.end, WalkEnd::Cancelled);
  walked.reset();  // the lists are gone; the stuck reader must not touch them
  std::weak_ptr<HangingReader> left = reader;
  ASSERT_TRUE(reader->releaseAndWait());
  reader.reset();
  // The abandoned reader ends on its own and lets go of the shared state.
  for (int i = 0; i < 3000 && !left.expired(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(left.expired());
}

}  // namespace
}  // namespace ravnel
