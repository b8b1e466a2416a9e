#include "platform/audio/output/fake_output.h"

#include "platform/audio/playout.h"

namespace ravnel {

std::size_t FakeOutput::play(std::size_t frames) {
  std::lock_guard lock(mutex_);
  if (!source_ || !started_) return 0;
  buffer_.resize(frames * Playout::kChannels);
  const std::size_t taken = source_->take(buffer_.data(), frames);
  for (std::size_t i = 0; i < taken; ++i) left_.push_back(buffer_[i * Playout::kChannels]);
  return taken;
}

std::vector<float> FakeOutput::heard() const {
  std::lock_guard lock(mutex_);
  return left_;
}

void FakeOutput::refuseOpening(std::string reason) {
  std::lock_guard lock(mutex_);
  refusal_ = std::move(reason);
}

void FakeOutput::setHealth(Health health) {
  std::lock_guard lock(mutex_);
  health_ = health;
  if (lastSource_) lastSource_->doorbell().ring();  // as a real output wakes the decoder to look
}

bool FakeOutput::playing() const {
  std::lock_guard lock(mutex_);
  return source_ && started_;
}

int FakeOutput::opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

std::string FakeOutput::open(int, Playout& source) {
  std::lock_guard lock(mutex_);
  if (!refusal_.empty()) return refusal_;
  source_ = lastSource_ = &source;
  ++opens_;
  return {};
}

void FakeOutput::close() {
  std::lock_guard lock(mutex_);
  source_ = nullptr;
}

bool FakeOutput::isOpen() const {
  std::lock_guard lock(mutex_);
  return source_ != nullptr;
}

void FakeOutput::start() {
  std::lock_guard lock(mutex_);
  started_ = true;
}

void FakeOutput::pause() {
  std::lock_guard lock(mutex_);
  started_ = false;
}

std::uint64_t FakeOutput::heardFrame() const {
  std::lock_guard lock(mutex_);
  return lastSource_ ? lastSource_->ring().readFrames() : 0;
}

AudioOutput::Health FakeOutput::health() {
  std::lock_guard lock(mutex_);
  const Health said = health_;
  if (said == Health::Lost) source_ = nullptr;
  if (said == Health::Lost || said == Health::Back) health_ = Health::Fine;
  return said;
}

}  // namespace ravnel
