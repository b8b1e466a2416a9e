#pragma once
// One MP3 file decoded by libmpg123 to interleaved 32-bit float stereo frames (a mono file's one
// channel on both) at the file's own rate: the device's format, so a file at the device's rate can
// be decoded straight into the ring. Gapless (encoder delay and padding removed from the LAME/Xing
// info), tags skipped by the library, sample-accurate seeking.
#include <cstddef>
#include <string>
#include <vector>

struct mpg123_handle_struct;

namespace ravnel {

class Mp3Decoder {
 public:
  Mp3Decoder();
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // Opens the file and reads up to its first audio frame. Returns "" when it can be decoded, else
  // the reason in a few plain words ("file not found", "not an MP3 file", ...).
  std::string open(const std::string& path);
  void close();
  bool isOpen() const { return fd_ >= 0; }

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
  std::string formatFailure() const;

  mpg123_handle_struct* handle_ = nullptr;
  int fd_ = -1;
  int rate_ = 0;
  int channels_ = 0;
  int emptyReads_ = 0;  // successive reads that gave nothing: a guard against endless resyncing
  std::string failure_;
};

}  // namespace ravnel
