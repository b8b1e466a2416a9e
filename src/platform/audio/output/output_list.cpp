#include "platform/audio/output/output_list.h"

#include <utility>

namespace ravnel {

OutputList::OutputList(std::vector<std::unique_ptr<AudioOutput>> outputs)
    : outputs_(std::move(outputs)), active_(outputs_.front().get()) {}

std::string OutputList::open(int rate, Playout& source) {
  std::string reason;
  for (const auto& output : outputs_) {
    active_.store(output.get(), std::memory_order_release);
    reason = output->open(rate, source);
    if (reason.empty()) break;
  }
  return reason;
}

void OutputList::start() {
  for (const auto& output : outputs_) output->start();
}

void OutputList::pause() {
  for (const auto& output : outputs_) output->pause();
}

void OutputList::setMediaName(const std::string& name) {
  for (const auto& output : outputs_) output->setMediaName(name);
}

AudioOutput::Health OutputList::health() {
  AudioOutput& inUse = active();
  const Health health = inUse.health();
  if (health != Health::Fine) return health;
  bool back = false;
  for (const auto& output : outputs_) {
    if (output.get() == &inUse) break;
    back = output->health() == Health::Back || back;
  }
  return back ? Health::Back : Health::Fine;
}

}  // namespace ravnel
