// Opening and decoding a file of arbitrary bytes through the engine's decoder, with a seek: any
// outcome is fine except a crash, a hang, or frames that do not fit the format reported.
#include "platform/audio/mp3_decoder.h"
#include "fuzz_check.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace ravnel;

namespace {

// The bytes as a file with a path, in memory: the decoder opens paths.
class MemoryFile {
 public:
  MemoryFile(const std::uint8_t* data, std::size_t size) : fd_(::memfd_create("fuzz.mp3", MFD_CLOEXEC)) {
    FUZZ_CHECK(fd_ >= 0);
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::write(fd_, data + done, size - done);
      FUZZ_CHECK(n > 0);
      done += static_cast<std::size_t>(n);
    }
  }
  ~MemoryFile() { ::close(fd_); }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

// Reads the stream to its end (or a generous cap); false if it failed.
bool decode(Mp3Decoder& decoder, std::vector<float>& out, int maxReads) {
  for (int i = 0; i < maxReads; ++i) {
    out.clear();
    const int channels = decoder.channels();
    switch (decoder.read(out, 1152)) {
      case Mp3Decoder::Result::Frames:
        FUZZ_CHECK(out.size() <= 1152u * static_cast<unsigned>(channels) && out.size() % channels == 0);
        for (float sample : out) FUZZ_CHECK(std::isfinite(sample));
        break;
      case Mp3Decoder::Result::NewFormat:
        FUZZ_CHECK(decoder.rate() > 0 && decoder.channels() > 0 && decoder.channels() <= 2);
        break;
      case Mp3Decoder::Result::Done:
        return true;
      case Mp3Decoder::Result::Failed:
        FUZZ_CHECK(!decoder.failure().empty());
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Mp3Decoder decoder;  // one handle, reopened for each input, as the engine does
  MemoryFile file(data, size);
  const std::string reason = decoder.open(file.path());
  if (!reason.empty()) {
    FUZZ_CHECK(!decoder.isOpen());
    return 0;
  }
  FUZZ_CHECK(decoder.rate() > 0 && decoder.channels() > 0 && decoder.channels() <= 2);
  const double duration = decoder.durationSeconds();
  FUZZ_CHECK(duration >= 0.0 && std::isfinite(duration));
  std::vector<float> out;
  decode(decoder, out, 400);
  // Seek into the middle, past the end and to a nonsense position, decoding a little after each.
  for (const double target : {duration / 2, duration + 5.0, -1.0, 1e300}) {
    const double reached = decoder.seek(target);
    FUZZ_CHECK(std::isfinite(reached) && reached >= 0.0);
    decode(decoder, out, 20);
  }
  decoder.close();
  return 0;
}
