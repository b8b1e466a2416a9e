#pragma once
// Keys for the transport that add nothing to the window: they work wherever the focus is in the
// main window, and use modifiers no control of it needs, so typing in the search box and the
// arrows in the lists keep working.
//
//   Alt+Left / Alt+Right         seek 5 s back / forward
//   Ctrl+Down / Ctrl+Up          volume down / up by 5 %
//   Ctrl+Page Up / Ctrl+Page Down  previous / next playlist row (through the play routine)
//   Alt+S                        stop
//   Ctrl+Q                       quit
// and the keyboard's own media keys (previous, next, stop, play/pause) where the desktop leaves
// them to the focused window.
#include <QObject>

namespace ravnel {

class Form1;

class TransportKeys : public QObject {
  Q_OBJECT
 public:
  static constexpr double kSeekSeconds = 5.0;
  static constexpr double kVolumeStep = 0.05;

  explicit TransportKeys(Form1& window);

 private:
  void seekBy(double seconds);
  void changeVolume(double step);

  Form1& window_;
};

}  // namespace ravnel
