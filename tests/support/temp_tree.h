#pragma once
// A private folder tree under /tmp for one test: made with mkdtemp, so parallel runs never meet,
// and removed whole afterwards, even where the test locked folders or made paths longer than the
// system can name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace ravnel::testing {

class TempTree {
 public:
  // The folder is /tmp/ravnel-<prefix>-XXXXXX.
  explicit TempTree(const std::string& prefix) {
    std::string pattern = "/tmp/ravnel-" + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
      return;
    }
    root_ = pattern;
  }
  ~TempTree() { remove(root_); }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return (std::filesystem::path(root_) / relative).string(); }

  // A file with its folders; the content only has to be there.
  void file(const std::string& relative, const std::string& content = "x") const {
    const std::filesystem::path at = path(relative);
    std::filesystem::create_directories(at.parent_path());
    std::ofstream(at) << content;
  }
  void dir(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }

  // Removes tree and everything in it. rm works by descriptor, so it also removes trees whose full
  // paths are too long to name; folders are unlocked first.
  static void remove(const std::string& tree) {
    if (tree.empty()) return;
    std::error_code missing;
    if (!std::filesystem::exists(std::filesystem::symlink_status(tree, missing))) return;
    const std::string command = "chmod -R u+rwx '" + tree + "' 2>/dev/null; rm -rf '" + tree + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "could not remove " << tree;
  }

 private:
  std::string root_;
};

}  // namespace ravnel::testing
