// Playing the playlist: the play routine, the player's notifications, the elapsed time, the
// transport pictures, and commands from outside the window.
#include "app/form1.h"

#include "playlist/add_routine.h"

#include "text/outside_text.h"
#include "text/paths.h"
#include "platform/qt/frame_timer.h"
#include "platform/qt/media_display.h"
#include "platform/qt/picture_button.h"
#include "platform/qt/string_list_model.h"
#include "playback/transport.h"
#include "playback/time_for.h"

#include <QLabel>
#include <QListView>
#include <QTimer>

namespace ravnel {

void Form1::clearPictureBorders() {
  for (PictureButton* picture : {Image2, Image3, Image6}) picture->setBorderStyle(0);
}

void Form1::Command3_Click() { showStartedRow(transport_.playCurrentRow()); }

void Form1::showStartedRow(const std::optional<StartedRow>& started) {
  if (!started) return;
  showPlaylistRow(started->row);
  // A name that is not UTF-8 reads as its bytes most likely are, as in the playlist's rows.
  Label2->setText(QString::fromStdString(readableText(started->fullPath)));
  showFolder(QString());
  showFolder(QString::fromStdString(readableText(started->folderLabel)));
}

void Form1::M1_EndOfStream() {
  Timer1->stop();
  Label5->hide();
  showStartedRow(transport_.endOfStream());
}

void Form1::M1_OpenFailed() {
  const std::string why = collaborators_.M1.statusText();
  const std::optional<StartedRow> next = transport_.openFailed();
  showStartedRow(next);
  // The row passed over is named while the next one plays. After a whole round the player's own
  // status says why the last one tried does not play.
  if (next) showStatus(QString::fromStdString(why));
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

bool Form1::List9_KeyDown(int key) {
  if (key == Qt::Key_Delete) {
    DeleteItem();
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    Command3_Click();
  } else if (key == Qt::Key_Space) {
    togglePlayPause();
  } else {
    return false;
  }
  return true;
}

void Form1::Image2_Click() { transport_.play(); }
void Form1::Image3_Click() { transport_.pause(); }
void Form1::Image6_Click() { transport_.stopAndRewind(); }

bool Form1::startPlaylistIfNothingLoaded() {
  if (!transport_.nothingLoaded()) return false;
  Command3_Click();
  return true;
}

void Form1::togglePlayPause() { transport_.togglePlayPause(); }
void Form1::playRow(int row) { showStartedRow(transport_.playRow(row)); }
void Form1::playNext() { showStartedRow(transport_.next()); }

void Form1::playPrevious() { showStartedRow(transport_.previous()); }

void Form1::showStatus(const QString& text) { M1Display->showMessage(text); }

void Form1::showPlaylistRow(int row) {
  const QModelIndex index = List9Model->index(row);
  List9View->setCurrentIndex(index);
  List9View->scrollTo(index);
}

}  // namespace ravnel
