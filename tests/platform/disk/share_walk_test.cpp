// The walk on a share that answers slowly (the delay file system): the same rows read ahead as one
// directory at a time, with and without entry types in the listings; and Cancel while the share
// has stopped answering.
#include "catalogue/read_ahead_walk.h"
#include "platform/disk/disk_directory_reader.h"
#include "support/delay_fs_mount.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>

namespace ravnel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Rows = std::vector<std::string>;

class ShareWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = testing::DelayFsMount::unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_FALSE(base.empty());
    source = base + "/source";
    share = base + "/share";
    fs::create_directories(source);
    fs::create_directories(share);
  }
  void TearDown() override { mount.reset(); }
  void file(const std::string& relative) {
    const fs::path path = fs::path(source) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  void mountShare(testing::DelayFsMount::Settings settings) {
    mount = std::make_unique<testing::DelayFsMount>(source, share, settings);
    ASSERT_TRUE(mount->ok()) << mount->error();
  }
  // The rows below root, relative to it, and how the walk ended.
  static Rows relative(const ScanLists& lists, const std::string& root) {
    Rows rows;
    for (std::string_view path : lists.lstFoundFiles.rows()) rows.emplace_back(path.substr(root.size()));
    for (std::string_view prefix : lists.List11.rows())
      rows.push_back("prefix " + std::string(prefix.substr(root.size())));
    for (std::string_view name : lists.List12.rows()) rows.push_back("name " + std::string(name));
    return rows;
  }

  testing::TempTree tree{"share"};
  const std::string base = tree.root();
  std::string source, share;
  std::unique_ptr<testing::DelayFsMount> mount;
};

struct ShareCase {
  const char* what;
  testing::DelayFsMount::Settings settings;
};

void PrintTo(const ShareCase& c, std::ostream* out) { *out << c.what; }

class ShareWalkRows : public ShareWalk, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareWalkRows, ReadAheadGivesTheRowsOfTheWalkOneDirectoryAtATime) {
  // About 200 folders: case variants, hidden ones, a large folder, links and a loop.
  for (int a = 0; a < 12; ++a) {
    for (int b = 0; b < 15; ++b) file("Artist " + std::to_string(a) + "/album" + std::to_string(b) + "/t.mp3");
    file("artist " + std::to_string(a) + "/Song.MP3");
  }
  for (int i = 0; i < 120; ++i) file("big/track" + std::to_string(i) + (i % 3 ? ".mp3" : ".txt"));
  file(".hidden/in.mp3");
  file("top.Mp3");
  fs::create_directory_symlink(source, fs::path(source) / "big" / "loop");
  fs::create_symlink(source + "/top.Mp3", fs::path(source) / "link.mp3");
  ASSERT_NO_FATAL_FAILURE(mountShare(GetParam().settings));

  ScanLists local, oneAtATime, readAhead;
  DiskDirectoryReader localReader(source);
  ASSERT_EQ(walkDrive(source, localReader, local, WalkOptions{}).end, WalkEnd::Completed);
  DiskDirectoryReader shareReader(share);
  ASSERT_EQ(walkDrive(share, shareReader, oneAtATime, WalkOptions{}).end, WalkEnd::Completed);
  const WalkResult result =
      walkDriveReadingAhead(share, std::make_shared<DiskDirectoryReader>(share), readAhead, WalkOptions{});
  ASSERT_EQ(result.end, WalkEnd::Completed) << result.error;
  EXPECT_EQ(result.filesFound, 12 * 16 + 80 + 2);
  EXPECT_EQ(relative(readAhead, share), relative(oneAtATime, share));
  EXPECT_EQ(relative(readAhead, share), relative(local, source));
}

INSTANTIATE_TEST_SUITE_P(DelayShare, ShareWalkRows,
                         ::testing::Values(ShareCase{"listings_with_entry_types", {1, false}},
                                           ShareCase{"listings_without_entry_types", {1, true}}),
                         [](const ::testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.what); });

// Cancels once asked.
class CancelSwitch : public WalkObserver {
 public:
  bool cancelled() override { return cancel.load(); }
  std::atomic<bool> cancel{false};
};

TEST_F(ShareWalk, CancelReturnsWhileTheShareHasStoppedAnswering) {
  for (int i = 0; i < 20; ++i) file("d" + std::to_string(i) + "/t.mp3");
  ASSERT_NO_FATAL_FAILURE(mountShare({1, false}));
  ASSERT_TRUE(mount->hang()) << "the share did not say it stopped answering";
  CancelSwitch observer;
  ScanLists lists;
  auto walk = std::async(std::launch::async, [&] {
    return walkDriveReadingAhead(share, std::make_shared<DiskDirectoryReader>(share), lists, WalkOptions{}, &observer);
  });
  const bool held = mount->awaitHeldRequest();
  if (!held) mount->answerAgain();  // so the walk ends before the test does
  ASSERT_TRUE(held) << "the walk never asked the share";
  ASSERT_EQ(walk.wait_for(0s), std::future_status::timeout) << "the share answered although it hangs";
  const auto cancelledAt = std::chrono::steady_clock::now();
  observer.cancel = true;
  // A hung read never returns: any bound tells a Cancel that waits for it; this one is generous.
  const bool returned = walk.wait_for(20s) == std::future_status::ready;
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cancelledAt);
  mount->answerAgain();  // so a walk that did not return ends before the test does
  ASSERT_TRUE(returned) << "Cancel did not end a walk held by a hung read";
  EXPECT_EQ(walk.get().end, WalkEnd::Cancelled);
  EXPECT_TRUE(lists.lstFoundFiles.empty());
  RecordProperty("cancel_ms", static_cast<int>(took.count()));
  std::printf("cancel while the share hangs returned in %lld ms\n", static_cast<long long>(took.count()));
}

}  // namespace
}  // namespace ravnel
