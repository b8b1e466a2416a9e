#pragma once
// The media component's own display: a thin seek bar that can be dragged or clicked, the time, a
// volume control and a one-line status ("Playing", "Paused", "Stopped" or why a file cannot play).
// It subscribes to the player's status for itself.
#include <QWidget>

#include "playback/look_pace.h"
#include "playback/media_player.h"

class QLabel;
class QSlider;
class QTimer;

namespace ravnel {

class SeekBar;
class StatusLine;

class MediaDisplay : public QWidget {
  Q_OBJECT
 public:
  explicit MediaDisplay(MediaPlayer& player, QWidget* parent = nullptr);
  ~MediaDisplay() override;

  QSize sizeHint() const override { return {353, 41}; }

  // Reads position, length and status from the player again.
  void refresh();
  // Shows text in the status line for a few seconds, or until the player has another file or
  // reports a problem of its own.
  void showMessage(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void seekTo(int milliseconds);
  void widenStatus(bool wide);
  // What a message in the status line outlives: the player's file and its own status text.
  struct PlayerNow {
    std::string file, status;
    bool operator==(const PlayerNow&) const = default;
  };
  PlayerNow playerNow() const;

  MediaPlayer& player_;
  SeekBar* seekBar_;
  QSlider* volume_;
  StatusLine* status_;
  QLabel* time_;
  QTimer* timer_;  // the next refresh while the position moves
  LookPace pace_;
  QString message_;  // shown instead of the player's status while it lasts
  PlayerNow playerAtMessage_;
  QTimer* messageTimer_;
  Subscription statusSubscription_;  // dropped first: no refresh reaches a half-destroyed display
};

}  // namespace ravnel
