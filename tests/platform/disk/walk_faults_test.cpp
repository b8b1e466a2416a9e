// The walk on a real disk whose tree changes under it, and on paths near and past the system's
// length limit: it passes over what it can no longer read, never follows what became a link, and
// always completes with the files it did read.
#include "platform/disk/disk_directory_reader.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>

namespace ravnel {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

class WalkFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = std::make_unique<testing::TempTree>("walk-faults");
    root = tree->root();
  }
  void TearDown() override {
    testing::TempTree::remove(root + "-past");  // the over-long tree made beside the root
    tree.reset();
  }
  void file(const std::string& relative) { tree->file(relative); }
  Rows walkFound(WalkObserver* observer, WalkResult* outcome) {
    DiskDirectoryReader reader(root);
    ScanLists lists;
    *outcome = walkDrive(root, reader, lists, WalkOptions{}, observer);
    EXPECT_EQ(lists.List11.count(), lists.lstFoundFiles.count());
    EXPECT_EQ(lists.List12.count(), lists.lstFoundFiles.count());
    Rows relative;
    for (const auto& path : lists.lstFoundFiles.rows()) relative.emplace_back(path.substr(root.size() + 1));
    return relative;
  }

  std::unique_ptr<testing::TempTree> tree;
  std::string root;
};

// Runs a change to the tree just before the walk enters one directory.
class ChangeOnEntry : public WalkObserver {
 public:
  ChangeOnEntry(std::string trigger, std::function<void()> change)
      : trigger_(std::move(trigger)), change_(std::move(change)) {}
  void enteringDirectory(const std::string& path) override {
    if (path == trigger_ && change_) std::exchange(change_, nullptr)();
  }

 private:
  std::string trigger_;
  std::function<void()> change_;
};

struct TreeChange {
  const char* what;
  const char* trigger;  // the walk is about to enter this directory (relative; "" is the root)
  std::function<void(const std::string& root)> change;
  Rows expected;
  bool needsUnprivileged = false;
};

TEST_F(WalkFaults, TreeChangedWhileTheWalkRuns) {
  // Walk order of the untouched tree: b/2, a/y/4, a/x/3, a/1, top.
  const TreeChange cases[] = {
      {"folder removed before it is read",
       "b",
       [](const std::string& r) { fs::remove_all(r + "/a"); },
       {"b/2.mp3", "top.mp3"}},
      {"folder being entered removed",
       "a/y",
       [](const std::string& r) { fs::remove_all(r + "/a/y"); },
       {"b/2.mp3", "a/x/3.mp3", "a/1.mp3", "top.mp3"}},
      {"parent renamed while its subfolders wait",
       "a/y",
       [](const std::string& r) { fs::rename(r + "/a", r + "/renamed"); },
       {"b/2.mp3", "a/1.mp3", "top.mp3"}},  // a's own files were listed before the rename
      {"folder renamed before it is read",
       "b",
       [](const std::string& r) { fs::rename(r + "/a", r + "/c"); },
       {"b/2.mp3", "top.mp3"}},  // the new name was never listed
      {"folder swapped for a link back to the root",
       "b",
       [](const std::string& r) {
         fs::rename(r + "/a", r + "/.moved");
         fs::create_directory_symlink(r, r + "/a");
       },
       {"b/2.mp3", "top.mp3"}},
      {"folder swapped for a file",
       "b",
       [](const std::string& r) {
         fs::remove_all(r + "/a");
         std::ofstream(r + "/a") << "x";
       },
       {"b/2.mp3", "top.mp3"}},
      {"folder made unreadable",
       "b",
       [](const std::string& r) { fs::permissions(r + "/a/x", fs::perms::none); },
       {"b/2.mp3", "a/y/4.mp3", "a/1.mp3", "top.mp3"},
       true},
      {"file removed after its folder was read",
       "a/y",
       [](const std::string& r) { fs::remove(r + "/a/1.mp3"); },
       {"b/2.mp3", "a/y/4.mp3", "a/x/3.mp3", "a/1.mp3", "top.mp3"}},  // listed, so kept; playing it reports it
  };
  for (const TreeChange& c : cases) {
    if (c.needsUnprivileged && ::geteuid() == 0) continue;  // root reads every folder
    TearDown();
    SetUp();
    for (const char* f : {"a/1.mp3", "a/x/3.mp3", "a/y/4.mp3", "b/2.mp3", "top.mp3"}) file(f);
    const std::string trigger = *c.trigger ? root + "/" + c.trigger : root;
    ChangeOnEntry observer(trigger, [&] { c.change(root); });
    WalkResult result;
    EXPECT_EQ(walkFound(&observer, &result), c.expected) << c.what;
    EXPECT_EQ(result.end, WalkEnd::Completed) << c.what << ": " << result.error;
  }
}

// Makes `levels` nested folders named `name` below `base`, one descriptor at a time, then a file at
// the bottom; returns the bottom folder's full path.
std::string makeDeep(const std::string& base, const std::string& name, int levels, const std::string& fileName) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
  std::string path = base;
  for (int i = 0; i < levels && fd >= 0; ++i) {
    ::mkdirat(fd, name.c_str(), 0755);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    path += "/" + name;
  }
  EXPECT_GE(fd, 0);
  const int out = ::openat(fd, fileName.c_str(), O_WRONLY | O_CREAT, 0644);
  EXPECT_GE(out, 0);
  ::close(out);
  ::close(fd);
  return path;
}

TEST_F(WalkFaults, PathsNearAndPastTheLengthLimit) {
  const std::string name(200, 'd');
  // About 4,000 characters: still a path the system opens.
  const int fitting = static_cast<int>((3990 - root.size()) / (name.size() + 1));
  const std::string nearLimit = makeDeep(root, name, fitting, "deep.mp3");
  ASSERT_GT(nearLimit.size(), 3800u);
  ASSERT_LT(nearLimit.size() + 9, static_cast<std::size_t>(PATH_MAX));
  // Past the limit: the folders exist, but their paths cannot be opened; they are passed over.
  // Built beside the drive, then moved in: its full path is too long to build it in place.
  const std::string deepBase = root + "-past";
  ASSERT_EQ(::mkdir(deepBase.c_str(), 0755), 0);
  const std::string pastLimit = makeDeep(deepBase, name, 24, "lost.mp3");
  ASSERT_GT(pastLimit.size(), static_cast<std::size_t>(PATH_MAX));
  fs::rename(deepBase, root + "/past");
  file("top.mp3");

  WalkResult result;
  const Rows found = walkFound(nullptr, &result);
  EXPECT_EQ(result.end, WalkEnd::Completed) << result.error;
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(root + "/" + found[0], nearLimit + "/deep.mp3");
  EXPECT_EQ(found[1], "top.mp3");
  EXPECT_TRUE(fs::exists(root + "/" + found[0]));
}

}  // namespace
}  // namespace ravnel
