// Playing the playlist: the play routine, the player's notifications, the elapsed time, the
// transport pictures, and commands from outside the window.
#include "app/form1.h"

#include "playlist/add_routine.h"

#include "text/paths.h"
#include "platform/qt/frame_timer.h"
#include "platform/qt/media_display.h"
#include "platform/qt/picture_button.h"
#include "platform/qt/string_list_model.h"
#include "playback/play_routine.h"
#include "playback/time_for.h"

#include <QLabel>
#include <QListView>
#include <QTimer>

namespace ravnel {

void Form1::clearPictureBorders() {
  for (PictureButton* picture : {Image2, Image3, Image6}) picture->setBorderStyle(0);
}

void Form1::Command3_Click() {
  const std::optional<StartedRow> started = playCurrentRow(playlist_, collaborators_.M1, PlayingIndex);
  if (!started) return;
  showPlaylistRow(started->row);
  Label2->setText(QString::fromStdString(started->fullPath));
  showFolder(QString());
  showFolder(QString::fromStdString(started->folderLabel));
}

void Form1::M1_EndOfStream() {
  Timer1->stop();
  Label5->hide();
  if (const std::optional<int> next = rowAfterEnd(PlayingIndex, playlist_.count())) {
    playlist_.List9.setCurrentRow(*next);
    showPlaylistRow(*next);
    Command3_Click();
  }
}

void Form1::M1_OpenStateChange() {
  Label5->show();
  Timer1->start();
}

void Form1::M1_PlayStateChange() {
  showElapsed(QStringLiteral("0"));
  Timer1->tickWithinFrame();  // the "0" gives way to the time at the next frame
}

void Form1::TimeFor() {
  // One position read; the text made and shown only when it can have changed, and the next tick
  // asked for when it can change next (none while nothing moves).
  const double position = collaborators_.M1.currentPosition();
  const long long key = timeTextKey(position);
  if (key != shownTimeKey_) {
    const std::string text = timeText(position);
    if (text != shownTime_) showElapsed(QString::fromStdString(text));
    shownTimeKey_ = key;
  }
  const bool playing = collaborators_.M1.playState() == MediaPlayer::PlayState::Playing;
  if (const std::optional<int> wait = timePace_.after(position, playing, secondsUntilTimeTextChanges(position)))
    Timer1->tickIn(*wait);
  else
    Timer1->rest();
}

void Form1::Image2_Click() {
  if (!collaborators_.M1.fileName().empty()) collaborators_.M1.play();
}

void Form1::Image3_Click() {
  if (!collaborators_.M1.fileName().empty()) collaborators_.M1.pause();
}

void Form1::Image6_Click() {
  collaborators_.M1.stop();
  collaborators_.M1.setCurrentPosition(0.0);
}

bool Form1::startPlaylistIfNothingLoaded() {
  if (!collaborators_.M1.fileName().empty()) return false;
  Command3_Click();
  return true;
}

void Form1::togglePlayPause() {
  if (collaborators_.M1.playState() == MediaPlayer::PlayState::Playing)
    Image3_Click();
  else
    Image2_Click();
}

void Form1::playRow(int row) {
  if (row < 0 || row >= playlist_.count()) return;
  playlist_.List9.setCurrentRow(row);
  showPlaylistRow(row);
  Command3_Click();
}

void Form1::playNext() {
  if (playlist_.List9.empty()) return;
  playRow(rowAfterEnd(PlayingIndex, playlist_.count()).value_or(0));
}

void Form1::playPrevious() {
  if (const std::optional<int> previous = rowBefore(PlayingIndex, playlist_.count())) playRow(*previous);
}

void Form1::showStatus(const QString& text) { M1Display->showMessage(text); }

void Form1::showPlaylistRow(int row) {
  const QModelIndex index = List9Model->index(row);
  List9View->setCurrentIndex(index);
  List9View->scrollTo(index);
}

}  // namespace ravnel
