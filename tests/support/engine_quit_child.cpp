// The player's end while the share of its file hangs, in a process of its own: plays the file
// given and says "playing"; told on stdin that the share hangs, waits until the engine says it is
// waiting for the share, says "closing", destroys the engine and leaves main the usual
// way. A test times the rest.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_test_support.h"

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  ravnel::testing::WindowQueue queue;
  auto engine = std::make_unique<ravnel::AudioEngine>(queue.dispatcher());
  engine->setFileName(argv[1]);
  if (!queue.waitUntil([&] { return engine->currentPosition() > 0.3; })) {
    std::printf("cannot play: %s\n", engine->statusText().c_str());
    return 0;
  }
  std::printf("playing\n");
  std::fflush(stdout);
  char told[16];
  if (!std::fgets(told, sizeof told, stdin)) return 2;
  // The decoder says it waits on the share once a read has been late for a while.
  const bool stands =
      queue.waitUntil([&] { return engine->statusText().rfind("Waiting for ", 0) == 0; }, std::chrono::seconds(30));
  if (!stands) return 3;
  std::printf("closing\n");
  std::fflush(stdout);
  engine.reset();
  return 0;
}
