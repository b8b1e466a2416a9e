// The program's end while a walk of a local drive is held by a read that never returns (a hung
// disk): Ctrl+Q in a process of its own (tests/support/scan_exit_child.cpp), its exit timed here.
#include "support/delay_fs_mount.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

extern char** environ;

namespace ravnel::testing {
namespace {

using Clock = std::chrono::steady_clock;

TEST(HungDriveExit, CtrlQWhileALocalDriveHangsEndsTheProcessAtOnce) {
  if (const std::string why = DelayFsMount::unavailable(); !why.empty()) GTEST_SKIP() << why;
  TempTree tree("hung-exit");
  tree.file("source/a/t.mp3");
  tree.dir("drive");
  DelayFsMount mount(tree.path("source"), tree.path("drive"));
  ASSERT_TRUE(mount.ok()) << mount.error();
  ASSERT_TRUE(mount.hang()) << "the drive did not say it stopped answering";

  int out[2], in[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  std::string program = RAVNEL_SCAN_EXIT_CHILD;
  std::string root = tree.path("drive");
  char* argv[] = {program.data(), root.data(), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(in[0]);
  ASSERT_EQ(spawned, 0) << std::strerror(spawned);
  std::string said;
  // The child's next line, waiting no longer than `seconds`.
  const auto line = [&](int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      if (const auto end = said.find('\n'); end != std::string::npos) {
        std::string first = said.substr(0, end);
        said.erase(0, end + 1);
        return first;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd fd{out[0], POLLIN, 0};
      char buffer[256];
      ssize_t n = 0;
      if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0 || (n = ::read(out[0], buffer, sizeof buffer)) <= 0)
        return std::string("(nothing)");
      said.append(buffer, static_cast<std::size_t>(n));
    }
  };
  const auto endChild = [&] {
    ::kill(child, SIGKILL);
    mount.answerAgain();
    ::waitpid(child, nullptr, 0);
    ::close(out[0]);
    ::close(in[1]);
  };
  if (const std::string first = line(30); first != "walking") {
    endChild();
    FAIL() << "the child did not start the walk: " << first;
  }
  if (!mount.awaitHeldRequest()) {
    endChild();
    FAIL() << "the walk never asked the drive";
  }
  ASSERT_EQ(::write(in[1], "close\n", 6), 6);
  if (const std::string second = line(30); second != "closing") {
    endChild();
    FAIL() << "the child did not begin to close: " << second;
  }
  const auto closing = Clock::now();
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && Clock::now() - closing < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const double seconds = std::chrono::duration<double>(Clock::now() - closing).count();
  const std::string rest = line(0);
  if (ended != child) {
    endChild();
    FAIL() << "the process was still there 10 s after Ctrl+Q";
  }
  ::close(out[0]);
  ::close(in[1]);
  RecordProperty("exit_milliseconds", static_cast<int>(seconds * 1000));
  std::cout << "ended " << seconds << " s after Ctrl+Q while the drive hangs\n";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ", said " << rest;
}

}  // namespace
}  // namespace ravnel::testing
