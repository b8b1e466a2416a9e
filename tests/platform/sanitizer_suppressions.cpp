// What the sanitizers pass over in the engine tests, built into the test program so that every way
// of running it (ctest, CI, by hand) agrees. Only libpulse, which SDL's pulseaudio driver runs in
// the sound-server tests and which is not built with the sanitizers; our code stays fully checked.

// Each device opened and closed leaves 88 bytes of libpulse's behind (pa_xmalloc), a connection to
// a server that died a few more; SDL frees everything of its own.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpulse.so\n"; }

// libpulse's threaded main loop hands packets between its thread and the caller's with atomics
// ThreadSanitizer cannot see.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libpulse.so.0\ncalled_from_lib:libpulsecommon-*.so\n";
}
