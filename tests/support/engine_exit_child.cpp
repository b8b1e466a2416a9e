// The player's end, in a process of its own. Plays the file given and waits until the engine
// reports that the sound output does not respond, saying on stdout "playing" once it has played
// and "closing" before it destroys the engine and leaves main the usual way; a test times the rest.
// With --stopped-at-start (a server stopped before the engine was made) it says "said STATUS" for
// the status line instead of "playing", then gives every transport command and says "answered".
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_test_support.h"

int main(int argc, char** argv) {
  const bool stoppedAtStart = argc == 3 && std::strcmp(argv[2], "--stopped-at-start") == 0;
  if (argc != 2 && !stoppedAtStart) return 64;
  ravnel::testing::WindowQueue queue;
  auto engine = std::make_unique<ravnel::AudioEngine>(queue.dispatcher());
  engine->setFileName(argv[1]);
  const auto noSound = [&] { return engine->statusText().rfind("No sound", 0) == 0; };
  if (stoppedAtStart) {
    if (!queue.waitUntil(noSound)) {
      std::printf("cannot %s\n", engine->statusText().c_str());
      return 0;
    }
    std::printf("said %s\n", engine->statusText().c_str());
    engine->pause();
    engine->play();
    engine->setCurrentPosition(1.0);
    engine->stop();
    engine->play();
    std::printf("answered\n");
  } else {
    if (!queue.waitUntil(
            [&] { return engine->currentPosition() > 0.2 || engine->statusText().rfind("Cannot play", 0) == 0; }) ||
        engine->currentPosition() <= 0.2) {
      std::printf("cannot %s\n", engine->statusText().c_str());
      return 0;
    }
    std::printf("playing\n");
    std::fflush(stdout);
    if (!queue.waitUntil(noSound)) return 2;
  }
  std::printf("closing\n");
  std::fflush(stdout);
  engine.reset();
  return 0;
}
