/*
 * Runs the drive walk with a DiskDirectoryReader over real temporary trees and compares the files
 * it found with the rows expected, order included. The fixture makes a tree for each test; a test
 * fills it, then walkFound() walks it and returns paths relative to the root. The expected order
 * is subfolders before a folder's own files, later-named folders first, and files by name, case
 * ignored. What the walk cannot read is expected to be left out while the walk still ends as
 * Completed.
 */
#include "platform/disk/disk_directory_reader.h"
#include "support/as_nobody.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ravnel {
namespace {

namespace fs = std::filesystem;

class TempDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = std::make_unique<testing::TempTree>("drive");
    root = tree->root();
  }
  void TearDown() override { tree.reset(); }
  void file(const std::string& relative) { tree->file(relative); }
  void dir(const std::string& relative) { tree->dir(relative); }

  // Builds a new reader and new lists on every call, so no rows carry over. The outcome is copied
  // out only when the caller asks for it.
  std::vector<std::string> walkFound(WalkResult* outcome = nullptr, WalkObserver* observer = nullptr) {
    DiskDirectoryReader reader(root);
    ScanLists lists;
    const WalkResult result = walkDrive(root, reader, lists, WalkOptions{}, observer);
    if (outcome) *outcome = result;
    std::vector<std::string> relative;
    // Found rows are full paths starting with root; the extra 1 drops the separator. With root
    // "/t/drive", "/t/drive/x/c.mp3" is cut at 9 and gives "x/c.mp3". This needs a root without a
    // trailing slash.
    for (const auto& path : lists.lstFoundFiles.rows()) relative.emplace_back(path.substr(root.size() + 1));
    return relative;
  }

  std::unique_ptr<testing::TempTree> tree;
  std::string root;
};

struct TreeCase {
  const char* what;
  std::vector<std::string> files;
  std::vector<std::string> expected;
};

TEST_F(TempDrive, WalkOrderOnRealTrees) {
  // Files are created in the order listed, which often differs from the expected rows, so creation
  // order cannot pass for walk order. In "names ignore case", comparing bytes would put "a" after
  // "B" and so walk "a" first, and would list "D.Mp3" before "c.MP3".
  const TreeCase cases[] = {
      {"empty drive", {}, {}},
      {"only other files", {"a.txt", "x/cover.jpg", "x/mp3"}, {}},
      {"root files after the folder below", {"b.mp3", "a.mp3", "x/c.mp3"}, {"x/c.mp3", "a.mp3", "b.mp3"}},
      {"later folder first", {"a/1.mp3", "b/2.mp3"}, {"b/2.mp3", "a/1.mp3"}},
      {"names ignore case", {"B/1.mp3", "a/2.mp3", "c.MP3", "D.Mp3"}, {"B/1.mp3", "a/2.mp3", "c.MP3", "D.Mp3"}},
      {"post-order in depth", {"a/b/c/deep.mp3", "a/mid.mp3", "top.mp3"}, {"a/b/c/deep.mp3", "a/mid.mp3", "top.mp3"}},
      {"tagged-looking names", {"a----b.mp3", "x??????????1.mp3"}, {"a----b.mp3", "x??????????1.mp3"}},
      {"hidden entries passed over", {".hidden/in.mp3", ".dot.mp3", "seen.mp3"}, {"seen.mp3"}},
      {"the extension alone", {"mp3", "x.mp3.txt", "y.mp3"}, {"y.mp3"}},
  };
  for (const auto& c : cases) {
    // The framework calls SetUp once per test, not per case. Replacing the tree here keeps one
    // case's files out of the next case's rows.
    TearDown();
    SetUp();
    for (const auto& f : c.files) file(f);
    EXPECT_EQ(walkFound(), c.expected) << c.what;
  }
}

TEST_F(TempDrive, LinksLoopsAndSpecialFiles) {
  file("music/a.mp3");
  fs::create_directory_symlink(root, fs::path(root) / "music" / "loop");    // back to the root
  fs::create_directory_symlink(root + "/music", fs::path(root) / "alias");  // a second way in
  fs::create_symlink(root + "/music/a.mp3", fs::path(root) / "link.mp3");   // a link to a file counts
  fs::create_symlink(root + "/nowhere.mp3", fs::path(root) / "dangling.mp3");
  // The name passes the extension check, so only the entry's type can keep it out of the rows. The
  // socket below works the same way.
  ASSERT_EQ(::mkfifo((root + "/fifo.mp3").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = root + "/socket.mp3";
  // sun_path is a short fixed array and snprintf would cut a longer path silently, binding some
  // other name. Strictly less leaves room for the terminating null.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  WalkResult result;
  EXPECT_EQ(walkFound(&result), (std::vector<std::string>{"music/a.mp3", "link.mp3"}));
  EXPECT_EQ(result.end, WalkEnd::Completed);
  ::close(sock);
}

TEST_F(TempDrive, NamesThatAreNotUtf8AndDeepPaths) {
  // A lone 0xE9 byte starts a multi-byte sequence that never finishes, so the name is not valid
  // UTF-8.
  const std::string latin1 = "caf\xe9";
  file(latin1 + "/" + latin1 + ".mp3");
  std::string deep;
  // Ten levels of 7 characters and fifty of 8, separators included, add 470 characters to the
  // path.
  for (int level = 0; level < 60; ++level) deep += "level" + std::to_string(level) + "/";
  file(deep + "bottom.mp3");
  const auto found = walkFound();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], deep + "bottom.mp3");             // "level0" is walked before "caf\xe9"
  EXPECT_EQ(found[1], latin1 + "/" + latin1 + ".mp3");  // the exact bytes, which still open
  EXPECT_TRUE(fs::exists(fs::path(root) / found[1]));
}

// Root reads every folder, so as root the walk runs in a child process as the unprivileged user
// nobody, on a tree of its own. Exits 0 when the walk passed over the locked folder.
[[noreturn]] void walkLockedTreeAsNobody() {
  testing::becomeNobody();
  // Failure is the default; only an exact match of rows and outcome turns it into 0.
  int code = 1;
  {
    // The tree lives in an inner block so that its destructor runs before _Exit, which would skip
    // it.
    testing::TempTree tree("drive-nobody");
    tree.file("locked/in.mp3");
    tree.file("open/out.mp3");
    fs::permissions(tree.path("locked"), fs::perms::none);
    DiskDirectoryReader reader(tree.root());
    ScanLists lists;
    const WalkResult result = walkDrive(tree.root(), reader, lists, WalkOptions{});
    const auto found = std::vector<std::string>(lists.lstFoundFiles.rows());
    if (found == std::vector<std::string>{tree.path("open/out.mp3")} && result.end == WalkEnd::Completed) code = 0;
    for (const std::string& path : found) std::fprintf(stderr, "found %s\n", path.c_str());
  }
  std::_Exit(code);  // no exit handlers: the parent's state is the parent's
}

TEST_F(TempDrive, LockedFolderIsPassedOver) {
  if (::geteuid() == 0) {
    if (!testing::hasUserNobody()) GTEST_SKIP() << "root reads every folder, and there is no user nobody to walk as";
    // This style starts the test program anew for the child instead of continuing from a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(walkLockedTreeAsNobody(), ::testing::ExitedWithCode(0), "");
    return;
  }
  file("locked/in.mp3");
  file("open/out.mp3");
  fs::permissions(fs::path(root) / "locked", fs::perms::none);
  WalkResult result;
  EXPECT_EQ(walkFound(&result), (std::vector<std::string>{"open/out.mp3"}));
  EXPECT_EQ(result.end, WalkEnd::Completed);
}

// Removes a folder just before the walk reaches it, as a user deleting it mid-scan would.
class RemoveOnEntry : public WalkObserver {
 public:
  RemoveOnEntry(std::string trigger, std::string victim) : trigger_(std::move(trigger)), victim_(std::move(victim)) {}
  void enteringDirectory(const std::string& path) override {
    if (path == trigger_) fs::remove_all(victim_);
  }

 private:
  std::string trigger_, victim_;
};

TEST_F(TempDrive, FolderRemovedDuringTheWalkIsPassedOver) {
  file("a/gone.mp3");
  file("b/kept.mp3");
  // By then the root's listing has already named a, so the walk still tries to read it.
  RemoveOnEntry observer(root + "/b", root + "/a");  // b is walked first, then a has vanished
  WalkResult result;
  EXPECT_EQ(walkFound(&result, &observer), (std::vector<std::string>{"b/kept.mp3"}));
  EXPECT_EQ(result.end, WalkEnd::Completed);
}

TEST_F(TempDrive, MissingRootFindsNothing) {
  DiskDirectoryReader reader(root + "/absent");
  EXPECT_EQ(reader.read(root + "/absent").status, ReadStatus::Unreadable);
}

TEST(Mp3Name, MatchesTheExtensionInAnyCase) {
  for (const char* yes : {"a.mp3", "A.MP3", "x.Mp3", "..mp3", "a b.mP3"}) EXPECT_TRUE(isMp3Name(yes)) << yes;
  // A bare ".mp3" fails because something must precede the extension; "..mp3" passes with a single
  // dot before it.
  for (const char* no : {"mp3", ".mp3", "a.mp4", "a.mp3 ", "a_mp3", "a.mp33", "a.mq3"})
    EXPECT_FALSE(isMp3Name(no)) << no;
}

}  // namespace
}  // namespace ravnel
