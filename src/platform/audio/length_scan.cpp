/*
 * Scans on a detached thread and publishes one answer through a state both sides co-own, so
 * neither waits for the other.
 */
#include "platform/audio/length_scan.h"

#include <thread>

#include "platform/audio/mp3_decoder.h"

namespace ravnel {

LengthScan::LengthScan(const std::string& path) {
  std::thread([state = state_, path] {
    Mp3Decoder decoder([&state] { return state->dropped.load(std::memory_order_relaxed); });
    if (decoder.open(path).empty()) state->seconds = decoder.scanLength();
    // Release pairs with the acquire in result(): whoever sees done set also sees seconds, a plain
    // double.
    state->done.store(true, std::memory_order_release);
  }).detach();
}

LengthScan::~LengthScan() { state_->dropped.store(true, std::memory_order_relaxed); }

std::optional<double> LengthScan::result() const {
  if (!state_->done.load(std::memory_order_acquire)) return std::nullopt;
  return state_->seconds;
}

}  // namespace ravnel
