// The file check and the tag reader on a share that has stopped answering: each gives up, after
// its patience or when its owner says so, instead of holding its thread for as long as the share
// hangs; the check asked to wait without a limit waits for a share that answers late.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "platform/audio/mp3_file_check.h"
#include "platform/audio/mp3_tags.h"
#include "support/test_share.h"

namespace ravnel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class ShareReads : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = testing::TestShare::unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(share.mount());
  }
  void TearDown() override { share.answerAgain(); }

  // Runs `call` while the share hangs; false if it had not returned after a limit no patience
  // comes near (the share then answers again, so that it does return).
  template <typename Call>
  bool returnsWhileItHangs(Call call, std::chrono::seconds limit = 10s) {
    share.hang();
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(limit) == std::future_status::ready) return true;
    share.answerAgain();
    done.wait();
    return false;
  }

  testing::TestShare share;
};

TEST_F(ShareReads, TheFileCheckSaysAFileOnAHungShareHasStoppedAnswering) {
  ASSERT_EQ(whyNotAnMp3File(share.longFile()), std::nullopt);
  std::optional<std::string> problem;
  const auto start = Clock::now();
  ASSERT_TRUE(returnsWhileItHangs([&] { problem = whyNotAnMp3File(share.longFile()); }));
  RecordProperty("check_ms", static_cast<int>((Clock::now() - start) / 1ms));
  EXPECT_EQ(problem, "the file has stopped answering");
}

// Without a limit the check waits for a share that answers late, past the patience it has by
// default, and ends only when its owner says so.
TEST_F(ShareReads, TheFileCheckWithoutALimitWaitsForALateShareOrItsOwner) {
  std::optional<std::string> problem = "not looked at";
  share.hang(GuardedFile::kPatience + 1s);  // answers again by itself
  problem = whyNotAnMp3File(share.longFile(), GuardedFile::kNoLimit);
  EXPECT_TRUE(share.awaitAnswering());
  EXPECT_EQ(problem, std::nullopt);

  std::atomic<bool> ownerGone{false};
  ASSERT_TRUE(returnsWhileItHangs([&] {
    problem = whyNotAnMp3File(share.longFile(), GuardedFile::kNoLimit, [&] {
      ownerGone = true;  // at its first look: the share has not answered by then
      return true;
    });
  }));
  EXPECT_TRUE(ownerGone);
  EXPECT_EQ(problem, "given up");
}

TEST_F(ShareReads, ATagReadOnAHungShareEndsAfterItsPatienceOrAtOnceWhenItsOwnerGoes) {
  ASSERT_TRUE(readMp3Tags(share.longFile()).has_value());
  std::optional<Mp3Tags> tags = Mp3Tags{};
  ASSERT_TRUE(returnsWhileItHangs([&] { tags = readMp3Tags(share.longFile()); }));
  EXPECT_FALSE(tags.has_value());

  // The owner going (the program's end) ends a read that waits on the share well before its
  // patience would.
  std::atomic<bool> ownerGone{false};
  tags = Mp3Tags{};
  const auto gone = Clock::now() + 200ms;
  ASSERT_TRUE(returnsWhileItHangs(
      [&] {
        tags = readMp3Tags(share.longFile(), [&] {
          if (Clock::now() >= gone) ownerGone = true;
          return ownerGone.load();
        });
      },
      1s));
  EXPECT_TRUE(ownerGone);
  EXPECT_FALSE(tags.has_value());
}

}  // namespace
}  // namespace ravnel
