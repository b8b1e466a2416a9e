#pragma once
// Keys for the transport that add nothing to the window: they work wherever the focus is in the
// main window, and use modifiers no control of it needs, so typing in the search box and the
// arrows in the lists keep working. The keyboard's own media keys (previous, next, stop,
// play/pause) work too where the desktop leaves them to the focused window.
#include <QObject>

#include <string_view>

namespace ravnel {

class Form1;

enum class TransportAction { SeekBack, SeekForward, VolumeDown, VolumeUp, PreviousRow, NextRow, Stop, Quit };

struct TransportKey {
  Qt::KeyboardModifier modifier;
  Qt::Key key;
  std::string_view name;  // as README and the manual page write it
  TransportAction action;
};

// One line of the list in README and the manual page (a test holds both to it): one key, or two
// that do opposite things.
struct TransportKeyLine {
  TransportKey first;
  TransportKey second;    // name empty when the line has one key
  std::string_view does;  // in README's words
};

// Every key bound, by its line.
inline constexpr TransportKeyLine kTransportKeys[] = {
    {{Qt::AltModifier, Qt::Key_Left, "Alt+Left", TransportAction::SeekBack},
     {Qt::AltModifier, Qt::Key_Right, "Alt+Right", TransportAction::SeekForward},
     "seek 5 s back / forward"},
    {{Qt::ControlModifier, Qt::Key_Down, "Ctrl+Down", TransportAction::VolumeDown},
     {Qt::ControlModifier, Qt::Key_Up, "Ctrl+Up", TransportAction::VolumeUp},
     "volume down / up by 5 %"},
    {{Qt::ControlModifier, Qt::Key_PageUp, "Ctrl+Page Up", TransportAction::PreviousRow},
     {Qt::ControlModifier, Qt::Key_PageDown, "Ctrl+Page Down", TransportAction::NextRow},
     "previous / next playlist row"},
    {{Qt::AltModifier, Qt::Key_S, "Alt+S", TransportAction::Stop}, {}, "stop"},
    {{Qt::ControlModifier, Qt::Key_Q, "Ctrl+Q", TransportAction::Quit}, {}, "quit"},
};

class TransportKeys : public QObject {
  Q_OBJECT
 public:
  static constexpr double kSeekSeconds = 5.0;
  static constexpr double kVolumeStep = 0.05;

  explicit TransportKeys(Form1& window);

 private:
  void act(TransportAction action);
  void seekBy(double seconds);
  void changeVolume(double step);

  Form1& window_;
};

}  // namespace ravnel
