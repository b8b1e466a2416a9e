// The player's own display in the window: status line, seek bar and volume.
#include "form_fixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>

#include "platform/qt/media_display.h"

namespace ravnel::testing {
namespace {

class MediaDisplayTest : public FormTest {
 protected:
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

  window.showStatus(QStringLiteral("Cannot open x.txt: not an MP3 file"));
  EXPECT_EQ(status(), "Cannot open x.txt: not an MP3 file");
  player.play();
  player.fireStatus();  // a change of state alone leaves the message up for a while
  EXPECT_EQ(status(), "Cannot open x.txt: not an MP3 file");
  ASSERT_TRUE(QTest::qWaitFor([&] { return status() == "Playing"; }, 10000));
}

TEST_F(MediaDisplayTest, TheDisplayTheWindowAndALaterSubscriberAllHearTheStatus) {
  Form1& window = open();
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
  EXPECT_EQ(changes.count(), 2);
}

TEST_F(MediaDisplayTest, OpenFilesTakesMp3FilesAndReportsTheRest) {
  Form1& window = open();
  const std::string good = std::string(RAVNEL_FIXTURES) + "/tone-440-stereo-44k-cbr.mp3";
  const std::string empty = std::string(RAVNEL_FIXTURES) + "/broken-empty.mp3";
  EXPECT_EQ(window.openFiles({drive + "/missing.mp3", empty, drive, good}), 1);
  EXPECT_EQ(window.playlist().List9.rows(), (std::vector<std::string>{"tone-440-stereo-44k-cbr.mp3"}));
  EXPECT_EQ(window.playlist().Dirpath.rows(), (std::vector<std::string>{RAVNEL_FIXTURES}));
  EXPECT_EQ(player.fileName(), good);
  EXPECT_EQ(status(), "Cannot open drive: not a regular file");  // the last one skipped
}

TEST_F(MediaDisplayTest, SeekBarAndVolumeDriveThePlayer) {
  open();
  player.setFileName(drive + "/a.mp3");
  player.length = 120.0;
  player.fireStatus();
  ASSERT_TRUE(seekBar()->isEnabled());
  EXPECT_EQ(seekBar()->maximum(), 120000);
  player.calls.clear();
  seekBar()->setValue(30000);  // a click or a key on the bar seeks at once
  EXPECT_EQ(player.calls, (std::vector<std::string>{"position 30"}));

  volume()->setValue(25);
  EXPECT_DOUBLE_EQ(player.volume(), 0.25);
}

}  // namespace
}  // namespace ravnel::testing
