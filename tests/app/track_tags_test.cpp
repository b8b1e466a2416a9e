// The files' tags where the window shows them: the playlist row's tool tip and the desktop's
// media controls. Tags are read on a worker; the rows stay file names.
#include "form_fixture.h"

#include "app/playlist_tooltips.h"
#include "app/window_media_controls.h"
#include "platform/qt/mpris_adaptors.h"
#include "platform/qt/track_tags.h"

#include <QHelpEvent>
#include <QListView>
#include <QToolTip>

namespace ravnel::testing {
namespace {

const std::string kFixtures = RAVNEL_FIXTURES;

class TrackTagsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Form1& window = open();
    for (const char* name : {"tags-v2-utf16.mp3", "tags-v1-latin1.mp3", "tags-none.mp3", "broken-text.mp3"})
      window.playlist().append(name, kFixtures + "/" + name, kFixtures);
    window.refreshPlaylist();
  }
  const Mp3Tags* readTags(const std::string& path) {
    tags.find(path);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tags.known(path); }, 5000)) << path;
    return tags.find(path);
  }
  TrackTags tags;
};

TEST_F(TrackTagsTest, TagsAreReadOnceOffTheWindowThread) {
  const std::string path = kFixtures + "/tags-v2-utf16.mp3";
  EXPECT_EQ(tags.find(path), nullptr);  // not yet: the read has started
  const Mp3Tags* read = readTags(path);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->title, "Café ☕ 日本");
  EXPECT_EQ(readTags(kFixtures + "/broken-text.mp3"), nullptr);  // no tags to give, and known as such
  EXPECT_TRUE(tags.known(kFixtures + "/broken-text.mp3"));
}

TEST_F(TrackTagsTest, MediaControlsCarryTheTagsOfThePlayingFile) {
  WindowMediaControls controls(*form, &tags);
  int announced = 0;
  QObject::connect(form.get(), &Form1::playerChanged, [&] { ++announced; });
  form->playRow(0);
  QVariantMap metadata = mprisMetadata(controls);
  EXPECT_EQ(metadata.value("xesam:title").toString().toStdString(), "tags-v2-utf16.mp3");  // until they are read
  ASSERT_TRUE(QTest::qWaitFor([&] { return tags.known(kFixtures + "/tags-v2-utf16.mp3"); }, 5000));
  EXPECT_GE(announced, 1);  // the desktop hears of the new metadata
  metadata = mprisMetadata(controls);
  EXPECT_EQ(metadata.value("xesam:title").toString().toStdString(), "Café ☕ 日本");
  EXPECT_EQ(metadata.value("xesam:artist").toStringList(), QStringList{QStringLiteral("Björk")});
  EXPECT_EQ(metadata.value("xesam:album").toString().toStdString(), "Été");
  EXPECT_GT(metadata.value("mpris:length").toLongLong(), 400000);  // from the scan: the fake player knows none
  EXPECT_EQ(form->playlist().List9.at(0), "tags-v2-utf16.mp3");    // the row stays the file name

  form->playRow(2);         // no tags: the file name, no artist or album
  mprisMetadata(controls);  // asking starts the read, as the desktop's question does
  ASSERT_TRUE(QTest::qWaitFor([&] { return tags.known(kFixtures + "/tags-none.mp3"); }, 5000));
  metadata = mprisMetadata(controls);
  EXPECT_EQ(metadata.value("xesam:title").toString().toStdString(), "tags-none.mp3");
  EXPECT_FALSE(metadata.contains("xesam:artist"));
  EXPECT_FALSE(metadata.contains("xesam:album"));
}

TEST_F(TrackTagsTest, ToolTipTextIsPlainAndBounded) {
  Mp3Tags tags;
  tags.title = "<b>not bold</b> & more";
  tags.artists = {"A", "B"};
  tags.lengthSeconds = 125.4;
  EXPECT_EQ(toolTipText("/m/x.mp3", &tags).toStdString(),
            "<p style='white-space:pre'>\u2068&lt;b&gt;not bold&lt;/b&gt; &amp; more\u2069<br>\u2068"
            "A\u2069, \u2068"
            "B\u2069<br>2:05<br>/m/x.mp3</p>");
  EXPECT_EQ(toolTipText("/m/caf\xe9.mp3", nullptr).toStdString(),
            "<p style='white-space:pre'>/m/caf\xef\xbf\xbd.mp3</p>");
  tags.title = std::string(3000, 'L');
  EXPECT_LT(toolTipText("/m/x.mp3", &tags).size(), 300);
  tags.title = std::string(30 << 20, 'L');
  tags.artists = std::vector<std::string>(100000, std::string(1000, 'a'));
  EXPECT_LT(toolTipText("/m/x.mp3", &tags).size(), 400);
}

TEST_F(TrackTagsTest, TagControlsAndOverridesNeverReachTheTipOrTheDesktop) {
  Mp3Tags tags;
  tags.title = "\u202eevil\x1b[2J\r\ntitle\u0085";  // a right-to-left override, an escape, a C1 line end
  tags.artists = {"\u05e9\u05dc\u05d5\u05dd", "\u2066Ann"};
  tags.album = std::string(
      "al\x00"
      "bum",
      6);
  EXPECT_EQ(toolTipText("/m/x.mp3", &tags).toStdString(),
            "<p style='white-space:pre'>\u2068evil[2J  title\u2069<br>\u2068\u05e9\u05dc\u05d5\u05dd\u2069, "
            "\u2068"
            "Ann\u2069<br>\u2068"
            "album\u2069<br>/m/x.mp3</p>");
}

TEST_F(TrackTagsTest, HoveringARowShowsItsTagsOnceRead) {
  new PlaylistToolTips(*form, tags);
  auto* view = control<QListView>("List9");
  const QRect row = view->visualRect(view->model()->index(1, 0));
  const auto hover = [&] {
    QHelpEvent event(QEvent::ToolTip, row.center(), view->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(view->viewport(), &event);
  };
  hover();
  EXPECT_TRUE(QToolTip::text().contains("tags-v1-latin1.mp3"));  // the path at once
  ASSERT_TRUE(QTest::qWaitFor([&] { return tags.known(kFixtures + "/tags-v1-latin1.mp3"); }, 5000));
  hover();
  EXPECT_TRUE(QToolTip::text().contains(QString::fromUtf8("Café au lait\u2069<br>\u2068Björk\u2069<br>\u2068Été")))
      << QToolTip::text().toStdString();
}

}  // namespace
}  // namespace ravnel::testing
