// The program's end while a walk of a local drive is held by a read that never returns (a hung
// disk): Ctrl+Q in a process of its own (tests/support/scan_exit_child.cpp), its exit timed here.
#include "support/child_process.h"
#include "support/delay_fs_mount.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

namespace ravnel::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(HungDriveExit, CtrlQWhileALocalDriveHangsEndsTheProcessAtOnce) {
  if (const std::string why = DelayFsMount::unavailable(); !why.empty()) GTEST_SKIP() << why;
  TempTree tree("hung-exit");
  tree.file("source/a/t.mp3");
  tree.dir("drive");
  DelayFsMount mount(tree.path("source"), tree.path("drive"));
  ASSERT_TRUE(mount.ok()) << mount.error();
  ASSERT_TRUE(mount.hang()) << "the drive did not say it stopped answering";

  ChildProcess child({RAVNEL_SCAN_EXIT_CHILD, tree.path("drive")});
  ASSERT_EQ(child.spawnError(), "");
  const auto endChild = [&] {
    child.end();
    mount.answerAgain();
  };
  if (const std::string first = child.line(30s); first != "walking") {
    endChild();
    FAIL() << "the child did not start the walk: " << first;
  }
  if (!mount.awaitHeldRequest()) {
    endChild();
    FAIL() << "the walk never asked the drive";
  }
  ASSERT_TRUE(child.tell("close"));
  if (const std::string second = child.line(30s); second != "closing") {
    endChild();
    FAIL() << "the child did not begin to close: " << second;
  }
  const auto closing = Clock::now();
  const std::optional<int> status = child.waitForExit(10s);
  const double seconds = std::chrono::duration<double>(Clock::now() - closing).count();
  const std::string rest = child.line(0s);
  if (!status) {
    endChild();
    FAIL() << "the process was still there 10 s after Ctrl+Q";
  }
  RecordProperty("exit_milliseconds", static_cast<int>(seconds * 1000));
  std::cout << "ended " << seconds << " s after Ctrl+Q while the drive hangs\n";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << ", said " << rest;
}

}  // namespace
}  // namespace ravnel::testing
