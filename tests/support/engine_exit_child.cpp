// The player's end, in a process of its own: plays the file given, says "playing" on stdout,
// waits until the engine reports that the sound output has stopped responding, says "closing",
// destroys the engine and leaves main the usual way. A test times the rest.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/audio_engine.h"

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  ravnel::testing::WindowQueue queue;
  auto engine = std::make_unique<ravnel::AudioEngine>(queue.dispatcher());
  engine->setFileName(argv[1]);
  if (!queue.waitUntil(
          [&] { return engine->currentPosition() > 0.2 || engine->statusText().rfind("Cannot play", 0) == 0; }) ||
      engine->currentPosition() <= 0.2) {
    std::printf("cannot %s\n", engine->statusText().c_str());
    return 0;
  }
  std::printf("playing\n");
  std::fflush(stdout);
  if (!queue.waitUntil([&] { return engine->statusText().rfind("No sound", 0) == 0; })) return 2;
  std::printf("closing\n");
  std::fflush(stdout);
  engine.reset();
  return 0;
}
