#pragma once
// Several outputs played as one, in the order they are preferred: each open tries them in turn
// and plays on the first that opens. The window's switches go to all of them, so the one opened
// next starts as the window last said; everything else goes to the one that opened last.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/output/audio_output.h"

namespace ravnel {

class OutputList final : public AudioOutput {
 public:
  // At least one.
  explicit OutputList(std::vector<std::unique_ptr<AudioOutput>> outputs);

  // The first that opens; when none does, the last one's reason.
  std::string open(int rate, Playout& source) override;
  void close() override { active().close(); }
  bool isOpen() const override { return active().isOpen(); }
  int rate() const override { return active().rate(); }
  void start() override;
  void pause() override;
  void flush() override { active().flush(); }
  void drain() override { active().drain(); }
  void framesReady() override { active().framesReady(); }
  void setMediaName(const std::string& name) override;
  std::uint64_t heardFrame() const override { return active().heardFrame(); }
  std::uint64_t committedFrame() const override { return active().committedFrame(); }
  // The one in use; and Back when it is fine but one preferred to it is back (a sound server
  // that returns while another output played, or none could open).
  Health health() override;
  bool watchesForReturn() const override { return active().watchesForReturn(); }

 private:
  AudioOutput& active() const { return *active_.load(std::memory_order_acquire); }

  const std::vector<std::unique_ptr<AudioOutput>> outputs_;
  std::atomic<AudioOutput*> active_;  // set by the decoder's open, read by any thread
};

}  // namespace ravnel
