// Start-up of one player, from exec to its main window mapped and to its first sound on the sound
// server. Run by bench/startup inside a run's own X server, sound server and home:
//
//   bench_startup SECONDS PROGRAM [ARGS...]
//
// Before the exec it watches the X server's top-level windows (MapNotify on the root) and records
// the null sink's monitor; the clock starts just before the fork. The main window is the first
// top-level window mapped that is neither override-redirect (menus, tool tips) nor typed as a
// dialog or a splash. The first sound is the moment the first audible frame of the player reached
// the sink's monitor (the server has mixed it), seen within 2 ms. Prints
//   REPORT WINDOW_MS SOUND_MS
// (-1 for what did not come within SECONDS), then ends the player's process group.
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/monitor_recorder.h"
#include "support/timing.h"

namespace {

using ravnel::bench::MonitorRecorder;
using ravnel::bench::nowSeconds;

xcb_atom_t atom(xcb_connection_t* x, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return result;
}

// A main window: typed as a normal one, or not typed at all, and not also as a dialog or a splash
// (qmmp types its main window "KDE override, normal" and its playlist "dialog, ..., normal").
bool isMainWindow(xcb_connection_t* x, xcb_window_t window, xcb_atom_t typeAtom, xcb_atom_t dialog, xcb_atom_t splash) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(x, xcb_get_property(x, 0, window, typeAtom, XCB_ATOM_ATOM, 0, 16), nullptr);
  if (reply == nullptr) return false;
  const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
  const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
  bool main = true;
  for (int i = 0; i < count; ++i)
    if (types[i] == dialog || types[i] == splash) main = false;
  std::free(reply);
  return main;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_startup SECONDS PROGRAM [ARGS...]\n");
    return 2;
  }
  const double limit = std::atof(argv[1]);

  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "bench_startup: no X server\n");
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t typeAtom = atom(x, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t dialog = atom(x, "_NET_WM_WINDOW_TYPE_DIALOG");
  const xcb_atom_t splash = atom(x, "_NET_WM_WINDOW_TYPE_SPLASH");
  xcb_flush(x);

  MonitorRecorder monitor("bench.monitor");
  const double recordingFrom = nowSeconds();
  while (monitor.frames() == 0 && nowSeconds() - recordingFrom < 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (monitor.frames() == 0) {
    std::fprintf(stderr, "bench_startup: the sink's monitor records nothing\n");
    return 1;
  }

  const double start = nowSeconds();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  setpgid(child, child);

  double windowAt = -1, soundAt = -1;
  std::size_t scanned = monitor.frames();  // what the monitor had before the exec is not the player's
  const int fd = xcb_get_file_descriptor(x);
  while (nowSeconds() - start < limit && (windowAt < 0 || soundAt < 0)) {
    pollfd watch{fd, POLLIN, 0};
    poll(&watch, 1, 2);
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      const double at = nowSeconds();
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && windowAt < 0) {
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (!map->override_redirect && isMainWindow(x, map->window, typeAtom, dialog, splash)) windowAt = at;
      }
      std::free(event);
    }
    if (soundAt < 0) {
      // When it reached the monitor, not when the sink will have played it: a null sink mixes
      // ahead by as much as the stream asks to be buffered, which differs from player to player.
      const std::size_t frames = monitor.frames();
      if (monitor.firstSoundFrom(scanned) != std::string::npos) soundAt = nowSeconds();
      scanned = frames;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) break;  // it ended of itself
  }
  std::printf("REPORT %.1f %.1f\n", windowAt < 0 ? -1.0 : (windowAt - start) * 1000.0,
              soundAt < 0 ? -1.0 : (soundAt - start) * 1000.0);
  std::fflush(stdout);
  kill(-child, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  xcb_disconnect(x);
  return 0;
}
