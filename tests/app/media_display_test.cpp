// The player's own display in the window: status line, seek bar and volume.
#include "form_fixture.h"
#include "platform/qt/status_line.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QTimerEvent>

#include "platform/qt/frame_timer.h"
#include "platform/qt/media_display.h"
#include "platform/qt/seek_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

#include <limits>

namespace ravnel::testing {
namespace {

// Tests on this fixture call open() first, then set fields on `player` and mostly finish with
// fireStatus(), which is when the window takes the new state in. Expected values are read back
// from the real widgets, found by object name.
class MediaDisplayTest : public FormTest {
 protected:
  // Reads the tooltip because it holds the whole message. The label's text() may be cut with an
  // ellipsis, so comparing that would depend on font and width.
  QString status() { return control<QLabel>("status")->toolTip(); }
  QSlider* seekBar() { return control<QSlider>("seekBar"); }
  QSlider* volume() { return control<QSlider>("volume"); }
};

TEST_F(MediaDisplayTest, StatusLineFollowsThePlayer) {
  Form1& window = open();
  EXPECT_EQ(status(), "Stopped");
  player.setFileName(drive + "/a.mp3");
  player.fireStatus();
  EXPECT_EQ(status(), "Playing");
  player.pause();
  player.fireStatus();
  EXPECT_EQ(status(), "Paused");

  // A message put up by the window outranks the player's state, so the next fireStatus() must not
  // replace it.
  window.showStatus(QStringLiteral("Cannot open x.txt: not an MP3 file"));
  EXPECT_EQ(status(), "Cannot open x.txt: not an MP3 file");
  player.play();
  player.fireStatus();  // a change of state alone leaves the message up for a while
  EXPECT_EQ(status(), "Cannot open x.txt: not an MP3 file");
  // Its six seconds are up: the message timer is made to fire now instead of waited for.
  auto* lifetime = window.findChild<QTimer*>("messageTimer");
  ASSERT_NE(lifetime, nullptr);
  // The id read below only means something for a running timer, so an inactive one has to end the
  // test here.
  ASSERT_TRUE(lifetime->isActive());
  EXPECT_EQ(lifetime->interval(), 6000);
  EXPECT_TRUE(lifetime->isSingleShot());
  // QTimer acts on a timer event only if the id is its own. It then stops itself, being
  // single-shot, and emits timeout, so the real six-second path runs without the wait.
  QTimerEvent due(lifetime->timerId());
  QCoreApplication::sendEvent(lifetime, &due);
  EXPECT_EQ(status(), "Playing");
  EXPECT_FALSE(lifetime->isActive());
}

TEST_F(MediaDisplayTest, TheDisplayTheWindowAndALaterSubscriberAllHearTheStatus) {
  Form1& window = open();
  // Spying starts before the file is set, so the count of 1 below also shows that setFileName()
  // alone announces nothing.
  QSignalSpy changes(&window, &Form1::playerChanged);
  auto later = std::make_unique<MediaDisplay>(player);  // subscribes after the window did
  auto* laterStatus = later->findChild<QLabel*>("status");
  ASSERT_NE(laterStatus, nullptr);
  player.setFileName(drive + "/a.mp3");
  player.fireStatus();
  EXPECT_EQ(status(), "Playing");
  EXPECT_EQ(laterStatus->toolTip(), "Playing");
  EXPECT_EQ(changes.count(), 1);

  later.reset();  // a display that goes away takes only its own subscription with it
  player.pause();
  player.fireStatus();
  EXPECT_EQ(status(), "Paused");
  // Exactly one more than before: the window still hears the player after the later display is
  // gone, and hears each report once.
  EXPECT_EQ(changes.count(), 2);
}

TEST_F(MediaDisplayTest, OpenFilesTakesMp3FilesAndReportsTheRest) {
  Form1& window = open();
  const std::string good = std::string(RAVNEL_FIXTURES) + "/tone-440-stereo-44k-cbr.mp3";
  const std::string empty = std::string(RAVNEL_FIXTURES) + "/broken-empty.mp3";
  // The return value counts files taken. The missing file, the empty one and the directory are
  // refused, which leaves 1 of 4.
  EXPECT_EQ(window.openFiles({drive + "/missing.mp3", empty, drive, good}), 1);
  EXPECT_EQ(window.playlist().List9.rows(), (std::vector<std::string>{"tone-440-stereo-44k-cbr.mp3"}));
  EXPECT_EQ(window.playlist().Dirpath.rows(), (std::vector<std::string>{RAVNEL_FIXTURES}));
  EXPECT_EQ(player.fileName(), good);
  // Each refusal replaces the message before it, so the directory, third in the list, is the one
  // named. The good file after it does not clear the message.
  EXPECT_EQ(status(), "Cannot open drive: not a regular file");  // the last one skipped
}

TEST_F(MediaDisplayTest, SeekBarAndVolumeDriveThePlayer) {
  open();
  player.setFileName(drive + "/a.mp3");
  player.length = 120.0;
  player.fireStatus();
  ASSERT_TRUE(seekBar()->isEnabled());
  // The player counts in seconds and the bar in milliseconds: 120.0 s becomes 120000.
  EXPECT_EQ(seekBar()->maximum(), 120000);
  // Drops the calls that loading made, so the comparison below sees only what the bar caused.
  player.calls.clear();
  seekBar()->setValue(30000);  // a click or a key on the bar seeks at once
  EXPECT_EQ(player.calls, (std::vector<std::string>{"position 30"}));

  // The slider runs in hundredths of full volume: 25 gives 0.25.
  volume()->setValue(25);
  EXPECT_DOUBLE_EQ(player.volume(), 0.25);
}

// The handle's pixel and the "M:SS" of the time are what the display shows of the position, so it
// looks again when either can change: not on a fixed pace, at most once a frame, never paused.
TEST_F(MediaDisplayTest, RefreshesWhenTheTimeOrTheBarsHandleCanChange) {
  open();
  auto* bar = control<SeekBar>("seekBar");
  auto* refresh = control<QTimer>("refreshTimer");
  player.setFileName(drive + "/a.mp3");
  player.length = 300.0;  // five minutes over a bar some 200 pixels wide: the time changes first
  player.position = 10.25;
  player.fireStatus();
  ASSERT_TRUE(refresh->isActive());
  EXPECT_EQ(refresh->interval(), 251);  // "0:11" from 10.5 on
  ASSERT_GT(bar->width(), 100);

  // Where the handle moves first, it is that: the value it takes to move is one pixel's worth.
  const std::optional<int> step = bar->untilHandleMoves();
  ASSERT_TRUE(step);
  QStyleOptionSlider option;
  const auto handleX = [&](int value) {
    option.initFrom(bar);
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.orientation = Qt::Horizontal;
    option.sliderPosition = option.sliderValue = value;
    return bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar).x();
  };
  EXPECT_EQ(handleX(bar->value() + *step - 1), handleX(bar->value()));
  EXPECT_NE(handleX(bar->value() + *step), handleX(bar->value()));

  player.length = 2.0;  // two seconds over the same bar: the handle moves every few milliseconds
  player.position = 1.0;
  player.fireStatus();
  EXPECT_EQ(refresh->interval(), FrameTimer::kFrameMilliseconds);

  player.state = MediaPlayer::PlayState::Paused;  // one look finds it standing: no more
  player.fireStatus();
  player.fireStatus();
  EXPECT_FALSE(refresh->isActive());
  player.state = MediaPlayer::PlayState::Playing;  // the handle at the end: only the time moves
  player.position = 2.25;
  player.fireStatus();
  EXPECT_EQ(refresh->interval(), 251);
}

// Lengths a lying header can claim: the bar's milliseconds stay within what it holds.
TEST_F(MediaDisplayTest, SeekBarHoldsLengthsPastWhatMillisecondsFitIn) {
  open();
  player.setFileName(drive + "/a.mp3");
  const double inf = std::numeric_limits<double>::infinity();
  // An int holds 2147483647 ms, about 2147483.6 s. 3.0e6 s is 3000000000 ms, just past it, and the
  // others are far past. Converting such a double to int is undefined, so the limit has to be
  // applied before the cast.
  for (const double length : {112195063.995, 3.0e6, 1e300, inf}) {
    SCOPED_TRACE(length);
    player.length = length;
    player.position = 65.0;
    player.fireStatus();
    // A finite length that is too long stops at the largest int, while an infinite one counts as
    // no length and leaves the bar an empty range.
    EXPECT_EQ(seekBar()->maximum(), length == inf ? 0 : std::numeric_limits<int>::max());
    EXPECT_EQ(seekBar()->value(), length == inf ? 0 : 65000);
  }
  // The loop ends on infinity, where the range is 0 to 0 and setValue(30000) would be held at 0. A
  // finite length gives the bar its range back.
  player.length = 112195063.995;
  player.fireStatus();
  player.calls.clear();
  seekBar()->setValue(30000);
  // With the maximum cut down, one step is still one millisecond, so 30000 remains 30 s and is not
  // scaled to the claimed length.
  EXPECT_EQ(player.calls, (std::vector<std::string>{"position 30"}));
}

TEST_F(MediaDisplayTest, ALongErrorKeepsItsStartAndReasonReadableAtTheDisplaysWidth) {
  open();
  const std::string name = "A rather long name of a recording from the northern coast, take three.mp3";
  player.setFileName(drive + "/Music/Northern Coast/" + name);
  player.state = MediaPlayer::PlayState::Stopped;
  player.status = "Cannot play " + name + ": not an MP3 file";
  player.fireStatus();

  auto* line = control<QLabel>("status");
  const QString shown = line->text();
  EXPECT_TRUE(shown.startsWith("Cannot play ")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("mp3: not an MP3 file")) << shown.toStdString();  // the name's end is kept too
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->contentsRect().width());
  // geometry() is relative to the parent, so this check and the left and right comparisons hold
  // only while the label, bar and time share M1 as parent.
  EXPECT_TRUE(control("M1")->rect().contains(line->geometry()));
  EXPECT_FALSE(seekBar()->isVisible());  // the message has the bar's room while it shows
  EXPECT_LT(line->geometry().right(), control("time")->geometry().left());
  // Assistive tools get the full message, not the shortened text on screen.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name).toStdString(), player.status);
  EXPECT_EQ(status().toStdString(), player.status);

  player.status.clear();  // the next file plays
  player.state = MediaPlayer::PlayState::Playing;
  player.fireStatus();
  EXPECT_EQ(line->text(), "Playing");
  EXPECT_TRUE(seekBar()->isVisible());
  EXPECT_EQ(line->width(), 72);
  EXPECT_LT(line->geometry().right(), seekBar()->geometry().left());
}

TEST(StatusText, ShortensTheNameFirstThenTheWhole) {
  QFont font;
  font.setPointSizeF(8);
  const QFontMetrics metrics(font);
  const QString ellipsis(QChar(0x2026));
  // `name` is empty where the caller does not know it, and fitStatusText then has to find the name
  // in the text. `start` and `end` are the parts that must survive the cut.
  struct Case {
    const char* what;
    QString text, name, start, end;
  };
  const QString longName = QStringLiteral("a very long file name that will never fit in a status line at all.mp3");
  const Case cases[] = {
      {"the player's message, its name known", "Cannot play " + longName + ": the file cannot be read", longName,
       "Cannot play a", "mp3: the file cannot be read"},
      {"a message naming a file", "Cannot open " + longName + ": not an MP3 file", QString(), "Cannot open a",
       "mp3: not an MP3 file"},
      {"an address with colons in it", "Cannot open sftp://host/music/" + longName + ": only files on this computer",
       QString(), "Cannot open s", "3: only files on this computer"},
  };
  for (const Case& c : cases) {
    const QString fitted = fitStatusText(c.text, c.name, metrics, 260);
    EXPECT_LE(metrics.horizontalAdvance(fitted), 260) << c.what;
    EXPECT_TRUE(fitted.startsWith(c.start)) << c.what << ": " << fitted.toStdString();
    EXPECT_TRUE(fitted.endsWith(c.end)) << c.what << ": " << fitted.toStdString();
    EXPECT_TRUE(fitted.contains(ellipsis)) << c.what;
    // Too narrow even for the start and the reason: whatever is shown still fits.
    EXPECT_LE(metrics.horizontalAdvance(fitStatusText(c.text, c.name, metrics, 60)), 60) << c.what;
  }
  // Text that already fits comes back unchanged. 72 is the label's width beside the seek bar in
  // the test above, so "Playing" has to fit there whole.
  EXPECT_EQ(fitStatusText("Playing", {}, metrics, 72), "Playing");
  EXPECT_EQ(fitStatusText("Cannot play x.mp3: no", {}, metrics, 500), "Cannot play x.mp3: no");
}

TEST_F(MediaDisplayTest, PositionReadsInMinutesAndSecondsToAssistiveTools) {
  open();
  player.setFileName(drive + "/a.mp3");
  player.length = 200.0;
  player.position = 65.4;
  player.fireStatus();
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(seekBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->role(), QAccessible::Slider);
  EXPECT_EQ(bar->text(QAccessible::Name), "Position");
  // The fraction is dropped: 65.4 s reads 1:05, and 200 s is 3:20.
  EXPECT_EQ(bar->text(QAccessible::Value), "1:05 of 3:20");
  QAccessibleValueInterface* value = bar->valueInterface();
  ASSERT_NE(value, nullptr);
  // The value interface speaks seconds with their fraction, not the bar's milliseconds, so 65.4 is
  // expected rather than 65400.
  EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 65.4);
  EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 200.0);
  player.calls.clear();
  value->setCurrentValue(90.0);  // a tool sets it in seconds too
  EXPECT_EQ(player.calls, (std::vector<std::string>{"position 90"}));
  // No fireStatus() comes between, so setting the value must itself bring the spoken text up to
  // date: 90 s is 1:30.
  EXPECT_EQ(bar->text(QAccessible::Value), "1:30 of 3:20");
}

}  // namespace
}  // namespace ravnel::testing
