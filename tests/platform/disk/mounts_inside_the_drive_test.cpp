// What the walk passes over on a real disk: the mount points the mount table names below the
// drive (never touched, so a share inside home whose server is gone costs nothing), and a folder
// that is its own ancestor by device and inode (a server that follows links back up).
#include "catalogue/read_ahead_walk.h"
#include "platform/disk/disk_directory_reader.h"
#include "support/delay_fs_mount.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

namespace ravnel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Rows = std::vector<std::string>;

// The found files below root, relative to it, in walk order.
Rows relative(const ScanLists& lists, const std::string& root) {
  Rows rows;
  for (std::string_view path : lists.lstFoundFiles.rows()) {
    path.remove_prefix(root.size());
    if (path.starts_with('/')) path.remove_prefix(1);
    rows.emplace_back(path);
  }
  return rows;
}

Rows walkOneAtATime(const std::string& root, const std::string& table = kKernelMountTable) {
  DiskDirectoryReader reader(root, table);
  ScanLists lists;
  EXPECT_EQ(walkDrive(root, reader, lists, WalkOptions{}).end, WalkEnd::Completed);
  return relative(lists, root);
}

Rows walkReadingAhead(const std::string& root) {
  ScanLists lists;
  EXPECT_EQ(walkDriveReadingAhead(root, std::make_shared<DiskDirectoryReader>(root), lists, WalkOptions{}).end,
            WalkEnd::Completed);
  return relative(lists, root);
}

// Runs walk on a thread of its own; nothing if it has not returned within the time (a walk held
// by a hung share), which the test then reports instead of hanging.
std::optional<Rows> within(std::chrono::seconds limit, const std::function<Rows()>& walk) {
  auto result = std::async(std::launch::async, walk);
  if (result.wait_for(limit) != std::future_status::ready) {
    std::thread([r = std::move(result)]() mutable { r.wait(); }).detach();
    return std::nullopt;
  }
  return result.get();
}

class MountTableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.file("drive/a.mp3");
    tree.file("drive/Music/local.mp3");
    tree.file("drive/Music/nas/remote.mp3");
    tree.file("drive/Music/nas/deeper/remote2.mp3");
    tree.file("drive/usb/stick.mp3");
    tree.file("drive/nasty name/x.mp3");
    fs::create_directory_symlink(tree.path("drive"), tree.path("link"));
  }
  // A mount table naming the folders given (below the drive) as mount points.
  std::string table(const Rows& points) {
    std::string text = "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n";
    int id = 40;
    for (const std::string& point : points) {
      std::string escaped;
      for (const char c : point.empty() ? tree.path("drive") : tree.path("drive/" + point))
        escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
      text += std::to_string(id++) + " 28 0:50 / " + escaped + " rw - nfs4 nas:/ rw\n";
    }
    const std::string file = tree.path("mountinfo" + std::to_string(tables++));
    std::ofstream(file) << text;
    return file;
  }

  testing::TempTree tree{"mounts"};
  int tables = 0;
};

TEST_F(MountTableFile, FoldersTheTableNamesAsMountPointsArePassedOver) {
  const std::string drive = tree.path("drive");
  const Rows all = {"usb/stick.mp3",        "nasty name/x.mp3", "Music/nas/deeper/remote2.mp3",
                    "Music/nas/remote.mp3", "Music/local.mp3",  "a.mp3"};
  EXPECT_EQ(walkOneAtATime(drive, table({})), all);
  EXPECT_EQ(walkOneAtATime(drive, ""), all) << "no table, nothing known";
  EXPECT_EQ(walkOneAtATime(drive, table({"Music/nas", "usb", "nasty name"})), (Rows{"Music/local.mp3", "a.mp3"}));
  EXPECT_EQ(walkOneAtATime(drive + "/", table({"Music/nas"})),
            (Rows{"usb/stick.mp3", "nasty name/x.mp3", "Music/local.mp3", "a.mp3"}))
      << "the drive named with a trailing separator";
  // The table spells paths without links; the drive reached through one is the same drive.
  EXPECT_EQ(walkOneAtATime(tree.path("link"), table({"Music/nas"})),
            (Rows{"usb/stick.mp3", "nasty name/x.mp3", "Music/local.mp3", "a.mp3"}));
  // The drive itself being a mount point changes nothing.
  EXPECT_EQ(walkOneAtATime(drive, table({""})), all);
}

class DelayFsInsideTheDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = testing::DelayFsMount::unavailable(); !why.empty()) GTEST_SKIP() << why;
  }
  void TearDown() override { mount.reset(); }
  void mountAt(const std::string& source, const std::string& point, testing::DelayFsMount::Settings settings) {
    mount = std::make_unique<testing::DelayFsMount>(source, point, settings);
    ASSERT_TRUE(mount->ok()) << mount->error();
  }

  testing::TempTree tree{"inside"};
  std::unique_ptr<testing::DelayFsMount> mount;
};

TEST_F(DelayFsInsideTheDrive, AHungShareInsideTheDriveCostsNothing) {
  const std::string home = tree.path("home");
  tree.file("home/a.mp3");
  tree.file("home/Music/local.mp3");
  tree.dir("home/Music/nas");
  tree.file("server/remote.mp3");
  mountAt(tree.path("server"), home + "/Music/nas", {.noTypes = true});
  mount->hang();
  const Rows local = {"Music/local.mp3", "a.mp3"};
  for (const auto& [what, walk] :
       {std::pair<const char*, std::function<Rows()>>{"one directory at a time", [&] { return walkOneAtATime(home); }},
        {"read ahead", [&] { return walkReadingAhead(home); }}}) {
    SCOPED_TRACE(what);
    const std::optional<Rows> rows = within(10s, walk);
    ASSERT_TRUE(rows) << "the walk of the drive waited for the hung share inside it";
    EXPECT_EQ(*rows, local);
  }
}

TEST_F(DelayFsInsideTheDrive, AFolderThatIsItsOwnAncestorIsPassedOver) {
  // up is a link to the top, which this server follows: a folder with the top's inode.
  const std::string source = tree.path("source");
  tree.file("source/a/b/deep.mp3");
  tree.file("source/a/mid.mp3");
  tree.file("source/z/last.mp3");
  tree.file("source/top.mp3");
  fs::create_directory_symlink("../..", tree.path("source/a/b/up"));
  fs::create_directory_symlink("..", tree.path("source/z/self"));
  const std::string share = tree.path("share");
  tree.dir("share");
  mountAt(source, share, {.delayMs = 0, .followLinks = true});
  ASSERT_TRUE(fs::is_directory(share + "/a/b/up/a")) << "the server does not follow the link";
  // The same rows as the disk below, where up is a link and never entered.
  const Rows expected = walkOneAtATime(source);
  ASSERT_EQ(expected, (Rows{"z/last.mp3", "a/b/deep.mp3", "a/mid.mp3", "top.mp3"}));
  for (const auto& [what, walk] :
       {std::pair<const char*, std::function<Rows()>>{"one directory at a time", [&] { return walkOneAtATime(share); }},
        {"read ahead", [&] { return walkReadingAhead(share); }}}) {
    SCOPED_TRACE(what);
    const std::optional<Rows> rows = within(30s, walk);
    ASSERT_TRUE(rows) << "the walk did not end";
    EXPECT_EQ(*rows, expected);
  }
}

}  // namespace
}  // namespace ravnel
