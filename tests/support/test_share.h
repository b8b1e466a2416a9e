#pragma once
// A share for the engine's tests: the delay file system over a folder holding a long MP3 file,
// every read reaching the daemon, so that hanging it is felt at the very next read.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/delay_fs_mount.h"
#include "support/temp_tree.h"

namespace ravnel::testing {

class TestShare {
 public:
  // Why the machine cannot mount it (the test skips), or "". A mount that fails all the same
  // fails the test.
  static std::string unavailable() { return DelayFsMount::unavailable(); }
  // Every read reaches the daemon whatever `settings` say.
  bool mount(DelayFsSettings settings = {}) {
    std::filesystem::create_directories(source_);
    std::filesystem::create_directories(point_);
    // A fixture with no length header, many times over: two minutes of audio, far more than any
    // test plays of it, whose length the headers tell right (a wrong one would start a length
    // scan, a second reader on the share).
    std::ofstream out(source_ + "/long.mp3", std::ios::binary);
    std::ifstream tone(std::string(RAVNEL_FIXTURES) + "/steps-300-600-900.mp3", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(tone)), std::istreambuf_iterator<char>());
    for (int i = 0; i < 40; ++i) out << bytes;
    out.close();
    settings.directIo = true;
    mount_ = std::make_unique<DelayFsMount>(source_, point_, settings);
    EXPECT_TRUE(mount_->ok()) << mount_->error();
    return mount_->ok();
  }
  ~TestShare() { mount_.reset(); }

  std::string longFile() const { return point_ + "/long.mp3"; }
  std::string point() const { return point_; }
  // For good, or until it answers again by itself `lasting` later.
  void hang(std::chrono::milliseconds lasting = std::chrono::milliseconds(0)) { mount_->hang(lasting); }
  // True once a request has been held since the last hang().
  bool awaitHeldRequest() { return mount_ && mount_->awaitHeldRequest(); }
  // True once a hang that ends by itself has ended.
  bool awaitAnswering() { return mount_ && mount_->awaitAnswering(); }
  void answerAgain() {
    if (mount_) mount_->answerAgain();
  }

 private:
  TempTree tree_{"share"};
  std::string source_ = tree_.path("source");
  std::string point_ = tree_.path("share");
  std::unique_ptr<DelayFsMount> mount_;
};

}  // namespace ravnel::testing
