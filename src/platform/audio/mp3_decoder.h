#pragma once
// One MP3 file decoded by libmpg123 to interleaved 32-bit float stereo frames (a mono file's one
// channel on both) at the file's own rate: the device's format, so a file at the device's rate can
// be decoded straight into the ring. Gapless (encoder delay and padding removed from the LAME/Xing
// info), tags skipped by the library, sample-accurate seeking.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/guarded_file.h"

struct mpg123_handle_struct;

namespace ravnel {

class Mp3Decoder {
 public:
  // A read of the file waits for as long as the file takes (a share that answers late is slow, not
  // dead). `giveUp` is asked, on the decoding thread, while a read waits: true abandons the file
  // (see GuardedFile), and the call that read fails with givenUp(). `late` hears of a read that
  // has not answered for a while, and of its end.
  explicit Mp3Decoder(GuardedFile::GiveUp giveUp = {}, GuardedFile::Late late = {});
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // Opens the file and reads up to its first audio frame. Returns "" when it can be decoded, else
  // the reason in a few plain words ("file not found", "not an MP3 file", ...).
  std::string open(const std::string& path);
  void close();
  bool isOpen() const { return file_ != nullptr; }
  // The file's size when it was opened.
  off_t fileBytes() const { return file_ ? file_->size() : 0; }
  // The last open, read or seek ended because the give-up test said so, not because of the file.
  bool givenUp() const { return givenUp_; }

  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // Length in seconds as the file's headers tell it (exact with a Xing/LAME header); 0 if unknown.
  double durationSeconds() const;
  // Where decoding has got to, in seconds from the start.
  double positionSeconds() const;
  // The length found by reading every frame header of the file, whatever its headers say; 0 when
  // it cannot be found. Reads the whole file: a worker's job, on a decoder of its own.
  double scanLength();

  enum class Result {
    Frames,     // frames were appended (maybe none, rarely)
    NewFormat,  // the stream changed rate or channel count: read rate() and channels() again
    Done,       // the end of the stream
    Failed,     // the stream cannot be decoded further: see failure()
  };
  // Appends up to maxFrames decoded frames to out.
  Result read(std::vector<float>& out, std::size_t maxFrames);
  // Writes up to maxFrames decoded frames to out (room for maxFrames * channels() samples);
  // `frames` says how many came.
  Result read(float* out, std::size_t maxFrames, std::size_t& frames);
  const std::string& failure() const { return failure_; }

  // Moves to the frame nearest `seconds` (clamped to the stream); returns the position reached.
  double seek(double seconds);

 private:
  // Why the reads let the decoder down (given up); "" when they did not.
  std::string fileTrouble();
  std::string formatFailure();
  // mpg123's reader: file_, from skip_ on.
  static ssize_t readHook(void* self, void* buffer, std::size_t bytes);
  static off_t seekHook(void* self, off_t offset, int whence);

  const GuardedFile::GiveUp giveUp_;
  const GuardedFile::Late late_;
  mpg123_handle_struct* handle_ = nullptr;
  std::unique_ptr<GuardedFile> file_;
  off_t skip_ = 0;  // bytes of the file mpg123 is not shown: the header of a tag that lies
  bool givenUp_ = false;
  int rate_ = 0;
  int channels_ = 0;
  int emptyReads_ = 0;  // successive reads that gave nothing: a guard against endless resyncing
  std::string failure_;
};

}  // namespace ravnel
