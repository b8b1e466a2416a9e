// Playing the playlist through the media player: the play routine, the advance at the end of a
// file, the elapsed time and the transport pictures.
#include "form_fixture.h"
#include "platform/qt/frame_timer.h"
#include "platform/qt/picture_button.h"

#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QTimer>

namespace ravnel::testing {
namespace {

using Rows = std::vector<std::string>;

class PlaybackTest : public FormTest {
 protected:
  // Fills the playlist directly, with no scan and no files on disk: 3 rows give a.mp3, b.mp3 and
  // c.mp3, all in the Rock folder of the drive. The refresh comes after the last append so that
  // the list view shows the rows before a test selects or clicks one.
  Form1& openWithPlaylist(int rows) {
    Form1& window = open();
    for (int i = 0; i < rows; ++i) {
      const std::string name = std::string(1, static_cast<char>('a' + i)) + ".mp3";
      window.playlist().append(name, drive + "/Rock/" + name, drive + "/Rock");
    }
    window.refreshPlaylist();
    return window;
  }
  QListView* playlist() { return control<QListView>("List9"); }
  void select(int row) { playlist()->setCurrentIndex(playlist()->model()->index(row, 0)); }
  QString text(const char* label) { return control<QLabel>(label)->text(); }
  QTimer* timer() { return control<QTimer>("Timer1"); }
  PictureButton* picture(const char* name) { return control<PictureButton>(name); }
  // Sends the move straight to the widget with no button held, so the place of the real pointer
  // plays no part. The point is in the widget's own coordinates.
  void moveOver(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
  }
};

TEST_F(PlaybackTest, EnterOnARowPlaysIt) {
  Form1& window = openWithPlaylist(3);
  select(1);
  playlist()->setFocus();
  QTest::keyClick(playlist(), Qt::Key_Return);
  // Calls are compared in order: the position goes back to 0 before the new file is given, and no
  // separate "play" is among them.
  EXPECT_EQ(player.calls, (Rows{"position 0", "file " + drive + "/Rock/b.mp3"}));
  EXPECT_EQ(text("Label2").toStdString(), drive + "/Rock/b.mp3");
  // The label shows the last part of the row's folder, Rock, in capitals.
  EXPECT_EQ(text("Label6"), "ROCK");
  EXPECT_EQ(window.PlayingIndex, 1);
}

TEST_F(PlaybackTest, DoubleClickPlaysAndNoCurrentRowMeansTheFirst) {
  Form1& window = openWithPlaylist(2);
  // Nothing is selected here, so the play routine falls back on row 0 and also makes it the
  // current row.
  window.Command3_Click();
  EXPECT_EQ(player.fileName(), drive + "/Rock/a.mp3");
  EXPECT_EQ(playlist()->currentIndex().row(), 0);

  const QRect second = playlist()->visualRect(playlist()->model()->index(1, 0));
  QTest::mouseClick(playlist()->viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(playlist()->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(player.fileName(), drive + "/Rock/b.mp3");
  EXPECT_EQ(window.PlayingIndex, 1);
}

TEST_F(PlaybackTest, DoubleClickBelowTheRowsPlaysTheCurrentRowOrTheFirst) {
  Form1& window = openWithPlaylist(2);
  const QRect last = playlist()->visualRect(playlist()->model()->index(1, 0));
  // Two row heights under the last row: with rows 20 pixels high, row 1 ends at 39 and the point
  // lies at 79. The assertions check the set-up itself, because a point outside the viewport or on
  // a row would test something else.
  const QPoint below(last.center().x(), last.bottom() + 2 * last.height());
  ASSERT_LT(below.y(), playlist()->viewport()->height());
  ASSERT_FALSE(playlist()->indexAt(below).isValid());

  QTest::mouseDClick(playlist()->viewport(), Qt::LeftButton, {}, below);  // no current row: the first
  EXPECT_EQ(player.calls, (Rows{"position 0", "file " + drive + "/Rock/a.mp3"}));
  select(1);
  // Cleared before each double-click, so the comparison holds that click's calls alone and a row
  // played twice would show as four calls.
  player.calls.clear();
  QTest::mouseDClick(playlist()->viewport(), Qt::LeftButton, {}, below);
  EXPECT_EQ(player.calls, (Rows{"position 0", "file " + drive + "/Rock/b.mp3"}));
  EXPECT_EQ(window.PlayingIndex, 1);
  EXPECT_EQ(playlist()->currentIndex().row(), 1);

  player.calls.clear();  // on a row it plays once
  QTest::mouseDClick(playlist()->viewport(), Qt::LeftButton, {}, last.center());
  EXPECT_EQ(player.calls, (Rows{"position 0", "file " + drive + "/Rock/b.mp3"}));
  player.calls.clear();  // other buttons do not play
  QTest::mouseDClick(playlist()->viewport(), Qt::RightButton, {}, below);
  EXPECT_TRUE(player.calls.empty());
}

TEST_F(PlaybackTest, EmptyPlaylistPlaysNothing) {
  open();
  QTest::mouseDClick(playlist()->viewport(), Qt::LeftButton);
  QTest::keyClick(playlist(), Qt::Key_Return);
  EXPECT_TRUE(player.calls.empty());
  EXPECT_EQ(text("Label2"), " ");
}

TEST_F(PlaybackTest, EndOfFilePlaysTheNextRowThenTheFirstAgain) {
  Form1& window = openWithPlaylist(3);
  select(1);
  window.Command3_Click();
  // The open notification starts the timer and shows Label5. Without it the checks below, that
  // both are off after the change of file, would prove nothing.
  player.fireOpenStateChange();
  ASSERT_TRUE(timer()->isActive());

  player.fireEndOfStream();
  EXPECT_EQ(player.fileName(), drive + "/Rock/c.mp3");
  EXPECT_EQ(window.PlayingIndex, 2);
  EXPECT_FALSE(timer()->isActive());
  EXPECT_FALSE(control("Label5")->isVisible());

  player.fireEndOfStream();  // after the last row, the first
  // Row 2 is the last of three, so the next row would be 3 and playback wraps to 0.
  EXPECT_EQ(player.fileName(), drive + "/Rock/a.mp3");
  EXPECT_EQ(window.PlayingIndex, 0);
}

TEST_F(PlaybackTest, OneRowPlaysOverAndOver) {
  Form1& window = openWithPlaylist(1);
  window.Command3_Click();
  player.calls.clear();
  // Row 0 is also the last row, so each end of file gives it again. Two ends make four calls,
  // since those of the first play were cleared.
  player.fireEndOfStream();
  player.fireEndOfStream();
  EXPECT_EQ(player.calls,
            (Rows{"position 0", "file " + drive + "/Rock/a.mp3", "position 0", "file " + drive + "/Rock/a.mp3"}));
}

TEST_F(PlaybackTest, RemovingThePlayingLastRowLetsPlaybackRest) {
  Form1& window = openWithPlaylist(3);
  select(2);
  window.Command3_Click();
  select(2);
  // Rows 0 and 1 remain while PlayingIndex stays 2. It now points past the last row and not at it,
  // so the end of the file neither advances nor wraps to row 0.
  window.DeleteItem();
  player.calls.clear();
  player.fireEndOfStream();
  EXPECT_TRUE(player.calls.empty());
  EXPECT_EQ(window.PlayingIndex, 2);
}

TEST_F(PlaybackTest, ElapsedTimeFollowsTheNotifications) {
  Form1& window = openWithPlaylist(1);
  EXPECT_EQ(text("Label5"), " ");
  window.Command3_Click();
  player.fireOpenStateChange();
  EXPECT_TRUE(control("Label5")->isVisible());
  EXPECT_TRUE(timer()->isActive());

  // 65 seconds are 1 minute and 5 seconds, both padded to two digits. The read counter is cleared
  // to show that one tick asks the player for the position once.
  player.position = 65.0;
  player.positionReads = 0;
  window.TimeFor();
  EXPECT_EQ(text("Label5"), "Time: 01:05");
  EXPECT_EQ(player.positionReads, 1);

  player.firePlayStateChange();
  EXPECT_EQ(text("Label5"), "0");
  window.TimeFor();  // the next tick shows the time again, though it has not moved
  EXPECT_EQ(text("Label5"), "Time: 01:05");

  // 6000 seconds are 100 minutes: minutes are not turned into hours and may take three digits. The
  // test makes no tick of its own here, so the text can change only through the running timer.
  player.position = 6000.0;
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("Label5") == "Time: 100:00"; }, 2000));  // the timer itself
}

TEST_F(PlaybackTest, TransportPicturesDriveThePlayer) {
  Form1& window = openWithPlaylist(1);
  QTest::mouseClick(picture("Image2"), Qt::LeftButton);
  QTest::mouseClick(picture("Image3"), Qt::LeftButton);
  EXPECT_TRUE(player.calls.empty());  // nothing given yet: play and pause do nothing
  QTest::mouseClick(picture("Image6"), Qt::LeftButton);
  EXPECT_EQ(player.calls, (Rows{"stop", "position 0"}));  // stop always stops and rewinds

  window.Command3_Click();
  player.calls.clear();
  QTest::mouseClick(picture("Image3"), Qt::LeftButton);
  QTest::mouseClick(picture("Image2"), Qt::LeftButton);
  EXPECT_EQ(player.calls, (Rows{"pause", "play"}));

  player.calls.clear();
  playlist()->setFocus();
  // The same key does both: the first press pauses the playing file, the second plays it again.
  QTest::keyClick(playlist(), Qt::Key_Space);  // play/pause from the keyboard
  QTest::keyClick(playlist(), Qt::Key_Space);
  EXPECT_EQ(player.calls, (Rows{"pause", "play"}));
}

TEST_F(PlaybackTest, PictureBordersStayUntilTheFrameOrBackgroundIsCrossed) {
  open();
  for (const char* name : {"Image2", "Image3", "Image6"}) EXPECT_EQ(picture(name)->borderStyle(), 0);
  moveOver(picture("Image2"), {3, 3});
  moveOver(picture("Image3"), {3, 3});
  // The pointer has gone on to Image3, yet Image2 keeps its border: leaving a picture does not
  // clear it.
  EXPECT_EQ(picture("Image2")->borderStyle(), 1);
  EXPECT_EQ(picture("Image3")->borderStyle(), 1);
  EXPECT_EQ(picture("Image6")->borderStyle(), 0);

  moveOver(control("Label2"), {2, 2});  // another control: no change
  EXPECT_EQ(picture("Image2")->borderStyle(), 1);

  // A point of the frame that no picture covers; crossing it clears all three borders at once.
  moveOver(control("Frame1"), {300, 20});
  for (const char* name : {"Image2", "Image3", "Image6"}) EXPECT_EQ(picture(name)->borderStyle(), 0) << name;

  moveOver(picture("Image6"), {2, 2});
  moveOver(form.get(), {355, 395});  // the window's own background
  EXPECT_EQ(picture("Image6")->borderStyle(), 0);
}

TEST_F(PlaybackTest, TheTimerRestsWhileThePositionStandsAndWakesWhenItMoves) {
  Form1& window = openWithPlaylist(1);
  window.Command3_Click();
  window.M1_OpenStateChange();
  // The lookup returns a plain QTimer, while resting belongs to FrameTimer.
  auto* timer = dynamic_cast<FrameTimer*>(this->timer());
  ASSERT_NE(timer, nullptr);
  // Ticks are made by hand and no event loop runs between them, so the timer adds none of its own
  // and the counts are exact.
  const auto ticks = [&](int count) {
    for (int i = 0; i < count; ++i) window.TimeFor();
  };

  player.position = 12.0;  // paused: the same position on every tick
  // The timer is still awake after 29 ticks and resting after 31, so the rest begins at tick 30 or
  // 31.
  ticks(29);
  EXPECT_FALSE(timer->resting()) << "a position read twice in a row is a playing file between frames";
  ticks(2);
  EXPECT_TRUE(timer->resting());
  EXPECT_EQ(text("Label5"), "Time: 00:12");  // resting, the label still shows the paused time

  player.position = 12.5;  // a seek, or play again: the frame's pace at once
  ticks(1);
  EXPECT_FALSE(timer->resting());

  // The move to 12.5 started the count of equal readings afresh, so a full run of ticks is needed
  // before the timer rests again.
  ticks(31);
  ASSERT_TRUE(timer->resting());
  window.M1_PlayStateChange();  // its "0" gives way at the next frame
  EXPECT_FALSE(timer->resting());
  EXPECT_EQ(text("Label5"), "0");
  ticks(1);
  // The position is still 12.5, so the notification alone woke the timer; the half second is
  // dropped from the text.
  EXPECT_EQ(text("Label5"), "Time: 00:12");
}

TEST_F(PlaybackTest, ClosingTheWindowStopsPlayback) {
  Form1& window = openWithPlaylist(1);
  window.Command3_Click();
  player.calls.clear();
  window.close();
  // Closing stops the player without rewinding it, unlike the stop picture, which also sends
  // "position 0".
  EXPECT_EQ(player.calls, (Rows{"stop"}));
}

}  // namespace
}  // namespace ravnel::testing
