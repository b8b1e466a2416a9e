/*
 * Checks the helpers that split, join, label and normalise paths given as plain strings; no test
 * creates a file or folder. The cases centre on the edges where such helpers tend to differ: the
 * root, repeated or trailing separators, empty and relative paths, and bytes that are not valid
 * UTF-8.
 */
#include "text/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace ravnel {
namespace {

struct PathCase {
  std::string path;
  std::string folder;  // withoutTrailingSeparator
  std::string last;    // lastComponent
};

TEST(FolderNameTest, FolderAndLastComponentOfPaths) {
  // The root is the exception to trimming: "/" and "//" both give "/", as folder and as last
  // component, while an empty path stays empty. The lone \xc3 must come through unchanged.
  const PathCase cases[] = {
      {"/home/ann/Music/Rock", "/home/ann/Music/Rock", "Rock"},
      {"/home/ann/Music/Rock/", "/home/ann/Music/Rock", "Rock"},
      {"/home/ann/", "/home/ann", "ann"},
      {"/", "/", "/"},
      {"//", "/", "/"},
      {"/a.mp3", "/a.mp3", "a.mp3"},
      {"/media/ann/USB STICK", "/media/ann/USB STICK", "USB STICK"},
      {"/a/b/c/d/e/f/g/h/i/j/k/l/m", "/a/b/c/d/e/f/g/h/i/j/k/l/m", "m"},  // deeper than any fixed cut
      {"/x/a----b", "/x/a----b", "a----b"},
      {"/x/caf\xc3", "/x/caf\xc3", "caf\xc3"},
      {"plain", "plain", "plain"},
      {"", "", ""},
  };
  // lastComponent gets the untrimmed path, so it has to ignore a trailing separator by itself.
  for (const PathCase& c : cases) {
    EXPECT_EQ(withoutTrailingSeparator(c.path), c.folder) << c.path;
    EXPECT_EQ(lastComponent(c.path), c.last) << c.path;
  }
}

TEST(FolderNameTest, FolderLabelIsTheLastComponentUpperCased) {
  EXPECT_EQ(folderLabel("/home/ann/Music/Rock"), "ROCK");
  EXPECT_EQ(folderLabel("/home/ann/Music/rock classics/"), "ROCK CLASSICS");
  // "ß" becomes "SS", so a label can have more characters than the folder's name; upper-casing one
  // character at a time would not do.
  EXPECT_EQ(folderLabel("/m/Straße"), "STRASSE");
  EXPECT_EQ(folderLabel("/"), "/");
}

TEST(FolderNameTest, ParentFolderOfAFile) {
  EXPECT_EQ(parentFolder("/home/ann/Music/a.mp3"), "/home/ann/Music");
  EXPECT_EQ(parentFolder("/a.mp3"), "/");
  EXPECT_EQ(parentFolder("//a.mp3"), "/");
  EXPECT_EQ(parentFolder("/m/caf\xe9/x.mp3"), "/m/caf\xe9");
  // A bare file name has the current folder as its parent, not an empty string.
  EXPECT_EQ(parentFolder("a.mp3"), ".");
}

TEST(FolderNameTest, JoinPathNeverDoublesTheSeparator) {
  EXPECT_EQ(joinPath("/", "a.mp3"), "/a.mp3");
  EXPECT_EQ(joinPath("/home/ann", "a.mp3"), "/home/ann/a.mp3");
  EXPECT_EQ(joinPath("/home/ann/", "a.mp3"), "/home/ann/a.mp3");
  // An empty folder adds no separator, since "/a.mp3" would point at the root instead.
  EXPECT_EQ(joinPath("", "a.mp3"), "a.mp3");
}

TEST(LexicallyNormal, TakesDotsOutAsWritten) {
  // In "a/../../b" the first ".." cancels "a" and the second has nothing left to cancel, so it
  // stays: "../b". Under the root such a ".." is dropped. "..x" is an ordinary name.
  const std::pair<const char*, const char*> cases[] = {{"/m/sub/../x.mp3", "/m/x.mp3"},
                                                       {"/m/./a//b/", "/m/a/b"},
                                                       {"/..", "/"},
                                                       {"/../../a", "/a"},
                                                       {"a/../../b", "../b"},
                                                       {"./a", "a"},
                                                       {".", "."},
                                                       {"", "."},
                                                       {"/", "/"},
                                                       {"/a/b/..", "/a"},
                                                       {"/..x/y", "/..x/y"}};
  for (const auto& [given, wanted] : cases) EXPECT_EQ(lexicallyNormal(given), wanted) << given;
}

}  // namespace
}  // namespace ravnel
