// A file whose ID3v2 tag claims more than the whole file holds still plays, as mpg123 plays it:
// the claimed tag is not skipped past the end.
#include "platform/audio/mp3_decoder.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ravnel::testing {
namespace {

std::string fixture(const char* name) {
  std::ifstream in(std::string(RAVNEL_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// An ID3v2.4 header whose syncsafe size says `claimed` bytes follow (at most 256 MB less one).
std::string tagHeader(unsigned long claimed) {
  std::string header = "ID3\x04";
  header += '\0';
  header += '\0';
  for (int shift = 21; shift >= 0; shift -= 7) header += static_cast<char>((claimed >> shift) & 0x7F);
  return header;
}

TEST(LyingTag, AFileWhoseTagClaimsMoreThanTheFileStillPlays) {
  TempTree tree("lying-tag");
  ASSERT_FALSE(tree.root().empty());
  const std::string tone = fixture("tone-440-stereo-44k-cbr.mp3");
  ASSERT_FALSE(tone.empty());
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"claims 256 MB", tagHeader((256UL << 20) - 1) + tone},
                        {"claims just past the end", tagHeader(tone.size() + 1) + tone},
                        {"a true tag", tagHeader(16) + std::string(16, '\0') + tone}};
  for (const Case& c : cases) {
    const std::string path = tree.root() + "/tone.mp3";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    Mp3Decoder decoder;
    EXPECT_EQ(decoder.open(path), "") << c.name;
    std::vector<float> samples;
    for (Mp3Decoder::Result r = Mp3Decoder::Result::Frames;
         samples.size() < 44100 && (r == Mp3Decoder::Result::Frames || r == Mp3Decoder::Result::NewFormat);)
      r = decoder.read(samples, 4096);
    EXPECT_GE(samples.size(), 44100u) << c.name;
  }
}

}  // namespace
}  // namespace ravnel::testing
