#include "app/player.h"

#include "app/command_line.h"
#include "app/form1.h"
#include "app/frm_splash.h"
#include "platform/qt/outside_files.h"
#include "platform/disk/regular_file.h"
#include "app/playlist_tooltips.h"
#include "app/remembered_settings.h"
#include "app/remembered_settings_keeper.h"
#include "app/splash_presence.h"
#include "app/start_up.h"
#include "app/transport_keys.h"
#include "app/window_media_controls.h"
#include "platform/patience.h"
#include "platform/qt/end_signals.h"
#include "platform/qt/mpris_service.h"
#include "platform/qt/player_handover.h"
#include "platform/qt/track_tags.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSlider>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace ravnel {
namespace {

const char* const kNoDisplay = "Ravnel Player needs a graphical session (X11 or Wayland), and none could be reached.";

bool environmentHas(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Qt gives up with a fatal message when its window system cannot start; say it in our words
// and end normally instead of aborting.
void fatalStartupHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n(%s)\n", kNoDisplay, qPrintable(message));
    std::_Exit(1);
  }
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Only to word the message for an unknown option; a name on a share that stopped answering is
// not waited for.
bool exists(const std::string& path) { return existsWithin(path, patience::kArgumentLook); }

QStringList urisFor(const std::vector<std::string>& arguments) {
  std::error_code error;
  const std::string here = std::filesystem::current_path(error).string();
  QStringList uris;
  for (const std::string& argument : arguments) uris << QString::fromStdString(uriForArgument(argument, here));
  return uris;
}

}  // namespace

bool hasGraphicalSession() {
  return environmentHas("DISPLAY") || environmentHas("WAYLAND_DISPLAY") || environmentHas("QT_QPA_PLATFORM");
}

int runPlayer(int argc, char** argv) {
  const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), exists);
  if (line.action != CommandLine::Action::Run) {
    std::fputs(line.text.c_str(), line.action == CommandLine::Action::Error ? stderr : stdout);
    return line.exitStatus();
  }
  if (!hasGraphicalSession()) {
    std::fprintf(stderr, "%s\n", kNoDisplay);
    return 1;
  }
  const QStringList uris = urisFor(line.arguments);

  // Qt sees none of our arguments: a file named like one of its options stays a file.
  static int qtArgc = 1;
  static char* qtArgv[] = {argv[0], nullptr};
  const QtMessageHandler previous = qInstallMessageHandler(fatalStartupHandler);
  QApplication app(qtArgc, qtArgv);
  qInstallMessageHandler(previous);
  setUpApplication();
  // Ended from outside (a session manager's SIGTERM, Ctrl+C in a terminal), the player ends as at
  // its window's close, keeping what the user set.
  const EndSignals ending([](int) { QApplication::closeAllWindows(); });

  // One player per session: the start that claims the name is the player, whatever the timing;
  // any other hands its files over (or brings the player forward) and ends. A holder that does
  // not answer within a second is passed by, and this start runs on its own.
  PlayerClaim claim(QDBusConnection::sessionBus());
  for (int tries = 1; !claim.held(); ++tries) {
    const Handover answer = handToRunningPlayer(QDBusConnection::sessionBus(), uris, patience::kRunningPlayerAnswer);
    if (answer == Handover::Taken) return 0;
    if (answer == Handover::NoAnswer || tries == 3) break;
    claim.claim();  // the holder went away in between
  }

  SettingsKeeper settings(defaultSettingsPath());  // read off this thread: it may be on a hung share
  PlayerServices services(app);
  services.engine.setVolume(settings.volume(patience::kSettingsFile));
  double remembered = services.engine.volume();
  const auto rememberVolume = [&] {
    if (const double now = services.engine.volume(); now != remembered) settings.remember(remembered = now);
  };
  // The main window exists only once the user has gone on from the splash window; files opened
  // from a file manager go straight to it.
  TrackTags tags;  // outlives the window, whose tool tips ask it
  std::unique_ptr<Form1> window;
  const auto openWindow = [&] {
    window = std::make_unique<Form1>(services.collaborators());
    window->show();
    window->activateWindow();
  };
  QStringList handed = uris;
  if (!uris.isEmpty()) {
    openWindow();
  } else {
    SplashPresence presence(claim);                // a second start now raises the splash or opens the window
    if (!openThroughSplash(openWindow)) return 0;  // the splash was closed: end without the main window
    presence.handOn();
    handed << presence.handedFiles();
  }

  WindowMediaControls controls(*window, &tags);
  std::optional<MprisService> mpris(std::in_place, controls, QStringLiteral(RAVNEL_APP_ID),
                                    QDBusConnection::sessionBus());
  mpris->registerService();  // without a session bus the player simply has no media keys
  QObject::connect(window.get(), &Form1::playerChanged, &*mpris, &MprisService::notifyChanged);
  new TransportKeys(*window);
  new PlaylistToolTips(*window, tags);
  // Each change is kept as it is made, so a process ended by any means but SIGKILL loses none.
  QObject::connect(window.get(), &Form1::playerChanged, window.get(), rememberVolume);
  if (auto* slider = window->findChild<QSlider*>(QStringLiteral("volume")))
    QObject::connect(slider, &QSlider::valueChanged, window.get(), rememberVolume);

  if (!handed.isEmpty()) controls.openUris(handed);
  claim.setReceiver([&controls](const QStringList& more) { controls.openUris(more); },
                    [&controls] { controls.raise(); });
  const int status = app.exec();
  // The window has gone: a start from now on is a player of its own, whatever is still ending here.
  claim.setReceiver({}, {});
  claim.release();
  mpris.reset();
  rememberVolume();
  settings.flush(patience::kSettingsFile);
  return status;
}

}  // namespace ravnel
