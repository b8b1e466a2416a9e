#include "mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <system_error>
#include <utility>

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

// True when the file starts with an ID3v2 header whose size (with its footer) is more than the file.
bool claimedTagRunsPastTheEnd(GuardedFile& file) {
  unsigned char h[10] = {};
  const bool read = file.read(h, sizeof h) == static_cast<ssize_t>(sizeof h);
  file.seek(0, SEEK_SET);
  if (!read || h[0] != 'I' || h[1] != 'D' || h[2] != '3' || ((h[6] | h[7] | h[8] | h[9]) & 0x80)) return false;
  const long long size = (static_cast<long long>(h[6]) << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
  return 10 + size + ((h[5] & 0x10) ? 10 : 0) > static_cast<long long>(file.size());
}

}  // namespace

ssize_t Mp3Decoder::readHook(void* self, void* buffer, std::size_t bytes) {
  return static_cast<Mp3Decoder*>(self)->file_->read(buffer, bytes);
}

off_t Mp3Decoder::seekHook(void* self, off_t offset, int whence) {
  auto* decoder = static_cast<Mp3Decoder*>(self);
  const off_t at = decoder->file_->seek(whence == SEEK_SET ? offset + decoder->skip_ : offset, whence);
  return at < 0 ? at : at - decoder->skip_;
}

Mp3Decoder::Mp3Decoder(GuardedFile::GiveUp giveUp, GuardedFile::Late late)
    : giveUp_(std::move(giveUp)), late_(std::move(late)) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { mpg123_init(); });
  handle_ = mpg123_new(nullptr, nullptr);
  if (!handle_) return;
  mpg123_param(handle_, MPG123_ADD_FLAGS,
               MPG123_GAPLESS | MPG123_FORCE_FLOAT | MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
  mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_PICTURE | MPG123_FUZZY, 0.0);
  // After a seek, layer III needs the frames before the target to refill its bit reservoir, which
  // reaches back 511 bytes: at a low bit rate that is more frames than the library's default of
  // 4, and the first tens of milliseconds played from there would be silent.
  mpg123_param(handle_, MPG123_PREFRAMES, 10, 0.0);
  // The file is read through a GuardedFile, never by this thread itself.
  mpg123_replace_reader_handle(handle_, &Mp3Decoder::readHook, &Mp3Decoder::seekHook, nullptr);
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
  givenUp_ = false;
  if (!handle_) return "the decoder could not start";
  auto file = std::make_unique<GuardedFile>(path, giveUp_, GuardedFile::kNoLimit, late_);
  switch (file->status()) {
    case GuardedFile::Status::Open:
      break;
    case GuardedFile::Status::Failed:
      return file->error() == ENOENT ? "file not found" : errnoText(file->error());
    case GuardedFile::Status::NotAFile:
      return "not a file";
    case GuardedFile::Status::Stalled:  // not without a limit; worded all the same
      return "the file has stopped answering";
    case GuardedFile::Status::GivenUp:
      givenUp_ = true;
      return "given up";
  }
  if (file->size() == 0) return "the file is empty";
  // A tag that claims to run past the end of the file is a lie: skipped, it would take the audio
  // with it (mpg123 itself plays such a file). mpg123 is shown the file from after the tag's
  // header, and finds the first frame in what follows.
  skip_ = claimedTagRunsPastTheEnd(*file) ? 10 : 0;
  file->seek(skip_, SEEK_SET);
  file_ = std::move(file);
  if (mpg123_open_handle(handle_, this) != MPG123_OK) {
    file_.reset();
    return "not an MP3 file";
  }
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0 ||
      encoding != MPG123_ENC_FLOAT_32) {
    const std::string reason = fileTrouble();
    close();
    return reason.empty() ? "not an MP3 file" : reason;
  }
  rate_ = static_cast<int>(rate);
  channels_ = channels;
  emptyReads_ = 0;
  failure_.clear();
  return {};
}

void Mp3Decoder::close() {
  if (!file_) return;
  mpg123_close(handle_);
  file_.reset();  // its reader closes the descriptor: a close may wait on a hung share too
  rate_ = channels_ = 0;
}

double Mp3Decoder::durationSeconds() const {
  if (!file_ || rate_ <= 0) return 0.0;
  const off_t samples = mpg123_length(handle_);
  return samples > 0 ? static_cast<double>(samples) / rate_ : 0.0;
}

double Mp3Decoder::positionSeconds() const {
  if (!file_ || rate_ <= 0) return 0.0;
  const off_t sample = mpg123_tell(handle_);
  return sample > 0 ? static_cast<double>(sample) / rate_ : 0.0;
}

double Mp3Decoder::scanLength() {
  if (!file_ || mpg123_scan(handle_) != MPG123_OK) return 0.0;
  return durationSeconds();
}

Mp3Decoder::Result Mp3Decoder::read(std::vector<float>& out, std::size_t maxFrames) {
  if (!file_) return Result::Done;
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
  if (!file_) return Result::Done;
  std::size_t bytes = 0;
  const std::size_t frameBytes = static_cast<std::size_t>(channels_) * sizeof(float);
  const int status = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out), maxFrames * frameBytes, &bytes);
  frames = bytes / frameBytes;
  if (status != MPG123_OK || bytes == 0) {
    // libmpg123 may take a reader that fails for the stream's end.
    if (std::string trouble = fileTrouble(); !trouble.empty()) {
      failure_ = std::move(trouble);
      return Result::Failed;
    }
  }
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
  if (!file_) return 0.0;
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
  if (std::string trouble = fileTrouble(); !trouble.empty()) failure_ = std::move(trouble);
  return reached >= 0 ? static_cast<double>(reached) / rate_ : 0.0;
}

std::string Mp3Decoder::fileTrouble() {
  if (!file_) return {};
  switch (file_->status()) {
    case GuardedFile::Status::Stalled:
      return "the file has stopped answering";
    case GuardedFile::Status::GivenUp:
      givenUp_ = true;
      return "given up";
    default:
      return {};
  }
}

std::string Mp3Decoder::formatFailure() {
  if (std::string trouble = fileTrouble(); !trouble.empty()) return trouble;
  const int error = mpg123_errcode(handle_);
  if (error == MPG123_ERR_READER || error == MPG123_BAD_FILE) return "the file cannot be read";
  return "the file is damaged";
}

}  // namespace ravnel
