#pragma once
// Where the engine's sound goes out: a stream of stereo float frames that takes them from the
// Playout at its own pace, on a thread of its own (SDL's callback, the sound server's main loop,
// or a test's hand for the fake). The decoder thread opens and closes it and asks how it is; the
// window starts, pauses and flushes it, and reads what is being heard.
#include <cstdint>
#include <string>

namespace ravnel {

class Playout;

class AudioOutput {
 public:
  enum class Health {
    Fine,     // playing, or ready to
    Stalled,  // open and playing, but it has taken nothing for a while (a stopped sound server)
    Lost,     // gone (a server that died, a card unplugged): closed; open it again to go on
    Back,     // it was lost and answers again: opening it now goes on where the sound stopped
  };

  virtual ~AudioOutput() = default;

  // Decoder thread. Opens a stream at about `rate` frames a second (rate() says what it took)
  // that takes its frames from `source`, paused; "" or why it cannot. Never waits long on the
  // outside world.
  virtual std::string open(int rate, Playout& source) = 0;
  // Decoder thread: `source` is not read after this returns.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  virtual int rate() const = 0;

  // Any thread. A paused stream keeps what it holds; a flush drops it unplayed. After drain() the
  // output plays out what it holds although no more may follow (it may wait for a fuller buffer
  // before it starts otherwise).
  virtual void start() = 0;
  virtual void pause() = 0;
  virtual void flush() = 0;
  virtual void drain() = 0;
  // Any thread: the decoder has put frames in the ring, for an output that waits to be told.
  virtual void framesReady() {}
  // Any thread: what is playing, as the desktop's mixer names the stream.
  virtual void setMediaName(const std::string&) {}

  // Any thread, both in the ring's count of frames (SampleRing::readFrames). heardFrame: the frame
  // a listener hears now, the frames taken less those still on their way. committedFrame: the
  // frame up to which the output will play whatever is given now (frames after it are still to
  // be taken), so a file's successor must be in the ring before this reaches the file's end.
  virtual std::uint64_t heardFrame() const = 0;
  virtual std::uint64_t committedFrame() const = 0;

  // Decoder thread, at least once a second.
  virtual Health health() = 0;
  // Any thread: after Lost, it keeps looking for the device and says Back once it is there (a
  // sound server that comes back); without it, only a new open finds out.
  virtual bool watchesForReturn() const { return false; }
};

}  // namespace ravnel
