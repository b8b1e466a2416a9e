// The guarded file on local files: what it reads is the file, wherever reads and seeks fall
// against its blocks, and what is not a regular file is refused without blocking.
#include "platform/audio/guarded_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace ravnel {
namespace {

class GuardedFileTest : public ::testing::Test {
 protected:
  testing::TempTree tree{"guarded-file"};
};

TEST_F(GuardedFileTest, ReadsAndSeeksGiveTheFilesBytesWhereverTheyFall) {
  std::vector<char> bytes(300'000);
  std::mt19937 random(22);
  for (char& b : bytes) b = static_cast<char>(random());
  const std::string path = tree.path("data");
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  GuardedFile file(path);
  ASSERT_TRUE(file.isOpen());
  EXPECT_EQ(file.size(), static_cast<off_t>(bytes.size()));
  // Runs of small reads (blocks grow), jumps back and forth, reads across the end.
  off_t at = 0;
  std::vector<char> got(70'000);
  for (int i = 0; i < 2000; ++i) {
    if (random() % 8 == 0) {
      at = static_cast<off_t>(random() % (bytes.size() + 100));
      ASSERT_EQ(file.seek(at, SEEK_SET), at);
    }
    const std::size_t want = 1 + random() % (random() % 16 == 0 ? got.size() : 2000);
    const ssize_t n = file.read(got.data(), want);
    ASSERT_GE(n, 0);
    const auto left = static_cast<std::size_t>(std::max<off_t>(0, static_cast<off_t>(bytes.size()) - at));
    ASSERT_EQ(n == 0, left == 0) << "at " << at;
    ASSERT_LE(static_cast<std::size_t>(n), std::min(want, left));
    ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, bytes.begin() + at)) << "at " << at;
    at += n;
  }
  EXPECT_EQ(file.seek(-10, SEEK_END), static_cast<off_t>(bytes.size()) - 10);
  EXPECT_EQ(file.seek(4, SEEK_CUR), static_cast<off_t>(bytes.size()) - 6);
  EXPECT_EQ(file.seek(-1, SEEK_SET), -1);
  EXPECT_EQ(file.read(got.data(), got.size()), 6);
  EXPECT_EQ(file.read(got.data(), got.size()), 0);
}

struct NotReadable {
  const char* name;
  GuardedFile::Status status;
  int error;
};

TEST_F(GuardedFileTest, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
  ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0600), 0);  // opened for reading, it would block
  tree.dir("folder");
  for (const NotReadable c :
       {NotReadable{"fifo", GuardedFile::Status::NotAFile, 0}, NotReadable{"folder", GuardedFile::Status::NotAFile, 0},
        NotReadable{"missing", GuardedFile::Status::Failed, ENOENT}}) {
    SCOPED_TRACE(c.name);
    GuardedFile file(tree.path(c.name));
    EXPECT_EQ(file.status(), c.status);
    EXPECT_EQ(file.error(), c.error);
    char byte = 0;
    EXPECT_EQ(file.read(&byte, 1), -1);
  }
  tree.file("empty", "");
  GuardedFile empty(tree.path("empty"));
  EXPECT_TRUE(empty.isOpen());
  EXPECT_EQ(empty.size(), 0);
  char byte = 0;
  EXPECT_EQ(empty.read(&byte, 1), 0);
}

}  // namespace
}  // namespace ravnel
