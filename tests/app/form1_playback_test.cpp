// Playing the playlist through the media player: the play routine, the advance at the end of a
// file, the elapsed time and the transport pictures.
#include "form_fixture.h"
#include "platform/qt/frame_timer.h"
#include "platform/qt/picture_button.h"
#include "playback/time_for.h"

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

// The window's event loop on a fake clock: time goes to each tick of Timer1 as it falls due, and
// the tick runs there with the position the player has at that moment. Nothing sleeps, so the
// lateness measured is the timer's own, whatever the machine's load.
struct FakeClockLoop {
  FakeClockLoop(Form1& w, FakePlayer& p, FrameTimer& t, QLabel& l) : window(w), player(p), timer(t), label(l) {}
  Form1& window;
  FakePlayer& player;
  FrameTimer& timer;
  QLabel& label;
  double now = 0.0;      // seconds on the fake clock
  double askedAt = 0.0;  // when the tick due was asked for
  double from = 0.0;     // the position the sound is heard from...
  double heardAt = 0.0;  // ...from this moment on; it stands at `from` before
  bool moving = false;
  struct Shown {
    double at;
    std::string text;
  };
  std::vector<Shown> shown;  // each text Label5 came to show, and when
  int ticks = 0;

  double position() const { return moving && now > heardAt ? from + (now - heardAt) : from; }
  // Playing from `seconds`; the sound heard `lag` later (the seek burst, the server's start).
  void play(double seconds, double lag) {
    from = seconds;
    heardAt = now + lag;
    moving = true;
    player.position = seconds;
    player.state = MediaPlayer::PlayState::Playing;
  }
  void hold(MediaPlayer::PlayState state) {
    from = position();
    moving = false;
    player.position = from;
    player.state = state;
  }
  // After the window heard something outside a tick: a tick the timer was told of is due from now.
  template <typename Event>
  void happen(Event event) {
    const int before = timer.pace();
    event();
    if (timer.pace() != before || before > FrameTimer::kFrameMilliseconds) askedAt = now;
    note();
  }
  void note() {
    const std::string text = label.text().toStdString();
    if (shown.empty() || shown.back().text != text) shown.push_back({now, text});
  }
  void runUntil(double end) {
    while (timer.isActive() && !timer.resting()) {
      const double due = askedAt + timer.pace() / 1000.0;
      if (due > end) break;
      now = due;
      player.position = position();
      window.TimeFor();  // what the tick runs
      ++ticks;
      askedAt = now;
      note();
    }
    now = end;
    player.position = position();
  }
  // When, since `since`, the label first read `text`; -1 if it never did.
  double firstShown(const std::string& text, double since = 0.0) const {
    for (const Shown& s : shown)
      if (s.at >= since && s.text == text) return s.at;
    return -1.0;
  }
};

std::string labelFor(int second) { return timeText(second); }

constexpr double kFrame = FrameTimer::kFrameMilliseconds / 1000.0;

class ElapsedTimeTest : public PlaybackTest {
 protected:
  FakeClockLoop& startPlaying() {
    Form1& window = openWithPlaylist(1);
    window.Command3_Click();
    auto* frameTimer = dynamic_cast<FrameTimer*>(timer());
    EXPECT_NE(frameTimer, nullptr);
    loop_ = std::make_unique<FakeClockLoop>(window, player, *frameTimer, *control<QLabel>("Label5"));
    loop_->play(0.0, 0.03);  // the first sound 30 ms after the file opens
    loop_->happen([&] { player.fireOpenStateChange(); });
    return *loop_;
  }
  // Every whole second from `first` to `last` shown once, in order, each from the moment the
  // position reaches it (its rounding's half second, from `startAt` at `startFrom`) to a frame later.
  void expectEverySecondOnTime(const FakeClockLoop& loop, int first, int last, double heardAt, double heardFrom) {
    std::vector<std::string> texts;  // what came after the second before `first`
    for (const auto& s : loop.shown)
      if (s.at > heardAt && s.text != "0" && !(texts.empty() && s.text == labelFor(first - 1))) texts.push_back(s.text);
    std::vector<std::string> expected;
    for (int second = first; second <= last; ++second) expected.push_back(labelFor(second));
    EXPECT_EQ(texts, expected);
    for (int second = first; second <= last; ++second) {
      const double due = heardAt + (second - 0.5 - heardFrom);
      const double at = loop.firstShown(labelFor(second), heardAt);
      EXPECT_GE(at, due - 1e-9) << second;
      EXPECT_LE(at, due + kFrame) << second;
    }
  }
  std::unique_ptr<FakeClockLoop> loop_;
};

TEST_F(ElapsedTimeTest, ShowsEverySecondInOrderOnTimeTickingAboutOnceASecond) {
  FakeClockLoop& loop = startPlaying();
  loop.runUntil(125.2);
  EXPECT_EQ(loop.shown.at(1).text, "Time: 00:00");  // after the blank of the window's start
  expectEverySecondOnTime(loop, 1, 125, 0.03, 0.0);
  // Ticks only where the text changes, and a few around the start: not once a frame.
  EXPECT_LE(loop.ticks, 125 + 5);
  EXPECT_FALSE(loop.timer.resting());
}

TEST_F(ElapsedTimeTest, ASeekShowsWithinAFrameAndTheSecondsGoOnFromThere) {
  FakeClockLoop& loop = startPlaying();
  loop.runUntil(40.21);
  // The engine tells of a seek as a status; its sound comes after the seek's burst.
  loop.play(100.3, 0.04);
  const double seekAt = loop.now;
  loop.happen([&] { player.fireStatus(); });
  loop.runUntil(seekAt + kFrame);
  EXPECT_EQ(loop.label.text().toStdString(), "Time: 01:40");
  loop.runUntil(seekAt + 6.0);
  expectEverySecondOnTime(loop, 101, 106, seekAt + 0.04, 100.3);

  // Backwards too, to a moment just before a change.
  loop.play(20.49, 0.0);
  const double backAt = loop.now;
  loop.happen([&] { player.fireStatus(); });
  loop.runUntil(backAt + 3.0);
  EXPECT_LE(loop.firstShown("Time: 00:20", backAt), backAt + kFrame);
  expectEverySecondOnTime(loop, 21, 23, backAt, 20.49);
}

TEST_F(ElapsedTimeTest, APlayStateChangeShowsZeroThenTheTimeWithinAFrameThenRests) {
  FakeClockLoop& loop = startPlaying();
  loop.runUntil(12.7);
  loop.hold(MediaPlayer::PlayState::Paused);
  const double pausedAt = loop.now;
  loop.happen([&] { player.firePlayStateChange(); });
  EXPECT_EQ(loop.label.text(), "0");
  loop.runUntil(pausedAt + kFrame);
  EXPECT_EQ(loop.label.text().toStdString(), "Time: 00:13");
  const int ticksPaused = loop.ticks;
  loop.runUntil(pausedAt + 600.0);  // ten minutes paused: the label keeps the time, nothing ticks
  EXPECT_LE(loop.ticks - ticksPaused, 1);
  EXPECT_TRUE(loop.timer.resting());
  EXPECT_TRUE(loop.timer.isActive());  // at rest, but running: pausing leaves the timer on
  EXPECT_EQ(loop.label.text().toStdString(), "Time: 00:13");

  loop.play(loop.position(), 0.012);
  const double playAt = loop.now;
  loop.happen([&] { player.firePlayStateChange(); });
  EXPECT_EQ(loop.label.text(), "0");
  loop.runUntil(playAt + kFrame);
  EXPECT_EQ(loop.label.text().toStdString(), "Time: 00:13");
  loop.runUntil(playAt + 4.0);
  expectEverySecondOnTime(loop, 14, 17, playAt + 0.012, 12.67);

  loop.hold(MediaPlayer::PlayState::Stopped);  // stopped and rewound
  loop.from = 0.0;
  player.position = 0.0;
  const double stopAt = loop.now;
  loop.happen([&] { player.firePlayStateChange(); });
  loop.runUntil(stopAt + kFrame);
  EXPECT_EQ(loop.label.text().toStdString(), "Time: 00:00");
  loop.runUntil(stopAt + 60.0);
  EXPECT_TRUE(loop.timer.resting());
}

TEST_F(ElapsedTimeTest, APositionStandingWhileTheFilePlaysIsLookedAtLessAndLessOften) {
  FakeClockLoop& loop = startPlaying();
  loop.runUntil(5.2);
  loop.hold(MediaPlayer::PlayState::Playing);  // a share that is slow to answer: the sound stands
  const int before = loop.ticks;
  loop.runUntil(65.2);
  EXPECT_LE(loop.ticks - before, 70);  // about once a second at most, not once a millisecond
  EXPECT_GE(loop.ticks - before, 50);  // but still looked at
  loop.play(loop.position(), 0.0);     // it answers: the seconds go on, a second late at most
  const double backAt = loop.now;
  loop.runUntil(backAt + 3.0);
  const double due = backAt + (6 - 0.5 - 5.17);
  EXPECT_LE(loop.firstShown("Time: 00:06", backAt), due + 1.001);
  EXPECT_EQ(loop.label.text().toStdString(), "Time: 00:08");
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
