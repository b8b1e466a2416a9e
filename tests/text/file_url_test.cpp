#include "text/file_url.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ravnel {
namespace {

struct UrlCase {
  const char* name;
  std::string url;
  std::string path;     // expected path, or "" when refused
  std::string problem;  // expected problem, or "" when taken
};

void PrintTo(const UrlCase& c, std::ostream* out) { *out << c.name; }

class FileUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(FileUrlTest, DecodesToBytesOrRefusesInPlainWords) {
  const UrlCase& c = GetParam();
  const LocalPath local = pathFromFileUrl(c.url);
  EXPECT_EQ(local.path, c.path);
  EXPECT_EQ(local.problem, c.problem);
}

const std::string kOtherHost = "files on other computers cannot be played (host ";
const std::string kNul = "the name holds a NUL byte, which no file name can";

INSTANTIATE_TEST_SUITE_P(
    Urls, FileUrlTest,
    ::testing::Values(
        UrlCase{"ThreeSlashes", "file:///home/ann/a.mp3", "/home/ann/a.mp3", ""},
        UrlCase{"OneSlash", "file:/home/ann/a.mp3", "/home/ann/a.mp3", ""},
        UrlCase{"Localhost", "file://localhost/home/ann/a.mp3", "/home/ann/a.mp3", ""},
        UrlCase{"LocalhostInCapitals", "FILE://LocalHost/a.mp3", "/a.mp3", ""},
        UrlCase{"OtherHost", "file://server/music/a.mp3", "", kOtherHost + "server)"},
        UrlCase{"HostLongerThanLocalhost", "file://localhost.example/a.mp3", "", kOtherHost + "localhost.example)"},
        UrlCase{"EscapedSpaceAndUtf8", "file:///m/caf%C3%A9%20bar.mp3", "/m/caf\xc3\xa9 bar.mp3", ""},
        UrlCase{"EscapedLatin1Byte", "file:///m/caf%E9.mp3", "/m/caf\xe9.mp3", ""},
        UrlCase{"EscapedNul", "file:///m/tone2s.mp3%00.txt", "", kNul},
        UrlCase{"EscapedSeparator", "file:///m/sub%2Fa.mp3", "",
                "the name holds an escaped separator (%2F), which no file name can"},
        UrlCase{"EscapedSeparatorInLowerCase", "file:///m/sub%2fa.mp3", "",
                "the name holds an escaped separator (%2F), which no file name can"},
        UrlCase{"BrokenEscapeKeptAsWritten", "file:///m/100%.mp3", "/m/100%.mp3", ""},
        UrlCase{"FragmentNotPartOfThePath", "file:///m/a.mp3#t=10", "/m/a.mp3", ""},
        UrlCase{"EscapedHashIsPartOfThePath", "file:///m/%231.mp3", "/m/#1.mp3", ""},
        UrlCase{"RelativeFileUrl", "file:song.mp3", "", "the URL names no file"},
        UrlCase{"HostWithoutPath", "file://localhost", "", "the URL names no file"},
        UrlCase{"OtherScheme", "https://example.com/a.mp3", "", "only files on this computer can be played"}),
    [](const ::testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

TEST(FileUrlRoundTrip, AnyBytesComeBackAsTheyWent) {
  for (const std::string& path :
       {std::string("/m/caf\xe9.mp3"), std::string("/m/\xef\xbb\xbfsong.mp3"), std::string("/m/a b#c?d%e.mp3"),
        std::string("/m/file:song.mp3"), std::string("/m/-reverse"), std::string("/m/\x01\x7f\xff.mp3")}) {
    const std::string url = fileUrlFromPath(path);
    EXPECT_TRUE(url.starts_with("file:///")) << url;
    EXPECT_EQ(url.find_first_of(std::string("\x7f\x80\xff \x01#?", 7)), std::string::npos) << url;
    EXPECT_EQ(pathFromFileUrl(url).path, path) << url;
  }
}

TEST(FileUrlRecognition, OnlyFileUrlsAndSchemesWithSlashesReadAsUrls) {
  EXPECT_TRUE(looksLikeUrl("file:///a.mp3"));
  EXPECT_TRUE(looksLikeUrl("file:song.mp3"));
  EXPECT_TRUE(looksLikeUrl("http://host/a.mp3"));
  EXPECT_FALSE(looksLikeUrl("a:b.mp3"));  // a name with a colon, as a file manager may make
  EXPECT_FALSE(looksLikeUrl("/m/file:song.mp3"));
  EXPECT_FALSE(looksLikeUrl("-reverse"));
  EXPECT_FALSE(
      looksLikeUrl("\xef\xbb\xbf"
                   "file:a.mp3"));
  EXPECT_EQ(escapedNonAscii("file:///caf\xe9 x.mp3"), "file:///caf%E9%20x.mp3");
}

}  // namespace
}  // namespace ravnel
