#include "mp3_decoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <system_error>

namespace ravnel {
namespace {

// Reads that return no frames and no end are normal while mpg123 resyncs over junk, but each one
// consumes input; this many in a row means the stream makes no progress.
constexpr int kMaxEmptyReads = 1000;

std::string errnoText(int error) {
  std::string text = std::generic_category().message(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

Mp3Decoder::Mp3Decoder() {
  static std::once_flag initialised;
  std::call_once(initialised, [] { mpg123_init(); });
  handle_ = mpg123_new(nullptr, nullptr);
  if (!handle_) return;
  mpg123_param(handle_, MPG123_ADD_FLAGS,
               MPG123_GAPLESS | MPG123_FORCE_FLOAT | MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
  mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_PICTURE | MPG123_FUZZY, 0.0);
  // Float stereo frames at whatever rate the file has; resampling, where needed, happens later.
  mpg123_format_none(handle_);
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i) mpg123_format(handle_, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
}

Mp3Decoder::~Mp3Decoder() {
  close();
  if (handle_) mpg123_delete(handle_);
}

std::string Mp3Decoder::open(const std::string& path) {
  close();
  if (!handle_) return "the decoder could not start";
  // O_NONBLOCK so a FIFO given a .mp3 name cannot block the open; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    return error == ENOENT ? "file not found" : errnoText(error);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return "not a file";
  }
  if (info.st_size == 0) {
    ::close(fd);
    return "the file is empty";
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Tell a file that cannot be read from one that is not MP3 before mpg123 sees either.
  char first = 0;
  if (::pread(fd, &first, 1, 0) < 0) {
    const int error = errno;
    ::close(fd);
    return errnoText(error);
  }
  if (mpg123_open_fd(handle_, fd) != MPG123_OK) {
    ::close(fd);
    return "not an MP3 file";
  }
  fd_ = fd;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0 ||
      encoding != MPG123_ENC_FLOAT_32) {
    close();
    return "not an MP3 file";
  }
  rate_ = static_cast<int>(rate);
  channels_ = channels;
  emptyReads_ = 0;
  failure_.clear();
  return {};
}

void Mp3Decoder::close() {
  if (fd_ < 0) return;
  mpg123_close(handle_);
  ::close(fd_);
  fd_ = -1;
  rate_ = channels_ = 0;
}

double Mp3Decoder::durationSeconds() const {
  if (fd_ < 0 || rate_ <= 0) return 0.0;
  const off_t samples = mpg123_length(handle_);
  return samples > 0 ? static_cast<double>(samples) / rate_ : 0.0;
}

double Mp3Decoder::positionSeconds() const {
  if (fd_ < 0 || rate_ <= 0) return 0.0;
  const off_t sample = mpg123_tell(handle_);
  return sample > 0 ? static_cast<double>(sample) / rate_ : 0.0;
}

double Mp3Decoder::scanLength() {
  if (fd_ < 0 || mpg123_scan(handle_) != MPG123_OK) return 0.0;
  return durationSeconds();
}

Mp3Decoder::Result Mp3Decoder::read(std::vector<float>& out, std::size_t maxFrames) {
  if (fd_ < 0) return Result::Done;
  const std::size_t old = out.size();
  const std::size_t channels = static_cast<std::size_t>(channels_);
  out.resize(old + maxFrames * channels);
  std::size_t frames = 0;
  const Result result = read(out.data() + old, maxFrames, frames);
  out.resize(old + frames * channels);
  return result;
}

Mp3Decoder::Result Mp3Decoder::read(float* out, std::size_t maxFrames, std::size_t& frames) {
  frames = 0;
  if (fd_ < 0) return Result::Done;
  std::size_t bytes = 0;
  const std::size_t frameBytes = static_cast<std::size_t>(channels_) * sizeof(float);
  const int status = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out), maxFrames * frameBytes, &bytes);
  frames = bytes / frameBytes;
  if (status == MPG123_NEW_FORMAT) {
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0 ||
        encoding != MPG123_ENC_FLOAT_32) {
      failure_ = "the file is damaged";
      return Result::Failed;
    }
    rate_ = static_cast<int>(rate);
    channels_ = channels;
    return Result::NewFormat;
  }
  if (status == MPG123_DONE) return Result::Done;
  if (status != MPG123_OK) {
    failure_ = formatFailure();
    return Result::Failed;
  }
  if (bytes == 0 && ++emptyReads_ > kMaxEmptyReads) {
    failure_ = "the file is damaged";
    return Result::Failed;
  }
  if (bytes != 0) emptyReads_ = 0;
  return Result::Frames;
}

double Mp3Decoder::seek(double seconds) {
  if (fd_ < 0) return 0.0;
  // Without a complete frame index a seek lands on a guessed frame; one scan makes every later
  // seek exact.
  long accurate = 0;
  double unused = 0.0;
  if (mpg123_getstate(handle_, MPG123_ACCURATE, &accurate, &unused) != MPG123_OK || !accurate) mpg123_scan(handle_);
  const off_t length = mpg123_length(handle_);
  // Clamped in floating point: a huge or infinite request must not overflow the conversion.
  double frames = std::max(0.0, seconds) * rate_;
  if (length > 0) frames = std::min(frames, static_cast<double>(length));
  const off_t target = static_cast<off_t>(std::llround(std::min(frames, 1e15)));
  const off_t reached = mpg123_seek(handle_, target, SEEK_SET);
  emptyReads_ = 0;
  return reached >= 0 ? static_cast<double>(reached) / rate_ : 0.0;
}

std::string Mp3Decoder::formatFailure() const {
  const int error = mpg123_errcode(handle_);
  if (error == MPG123_ERR_READER || error == MPG123_BAD_FILE) return "the file cannot be read";
  return "the file is damaged";
}

}  // namespace ravnel
