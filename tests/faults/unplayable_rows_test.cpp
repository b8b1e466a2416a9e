// Rows that cannot be played, with the real engine behind the window: each is named in the status
// line and the playlist goes on past it, as at the end of a file; a playlist of nothing but such
// rows stops after trying each once.
#include "engine_form_fixture.h"

#include <QLabel>

#include <fstream>
#include <iterator>

namespace ravnel::testing {
namespace {

using PlayState = MediaPlayer::PlayState;

class UnplayableRows : public EngineFormTest {
 protected:
  QString statusLine() { return control<QLabel>("status")->toolTip(); }

  // The start of a playable file cut inside its first frame, as a download that broke off leaves it:
  // not one whole frame, so nothing to play.
  std::string stub(const std::string& as, std::size_t bytes = 100) {
    std::ifstream in(fixture("tone-440-stereo-44k-cbr.mp3"), std::ios::binary);
    std::string head(bytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(bytes));
    const std::string path = drive + "/" + as;
    std::ofstream(path, std::ios::binary) << head;
    return path;
  }
  void addRows(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) addRow(path);
    form->refreshPlaylist();
  }
};

TEST_F(UnplayableRows, AStubBetweenTwoPlayableRowsIsNamedAndPassedOver) {
  openWithEngine();
  const std::string first = copyFixture("tone-440-mono-8k-mpeg25.mp3", "first.mp3");
  const std::string cut = stub("cut.mp3");
  const std::string third = copyFixture("tone-440-mono-8k-mpeg25.mp3", "third.mp3");
  addRows({first, cut, third});
  enterOn(0);

  ASSERT_TRUE(waitFor([&] { return !hooked->failedOpens.empty(); })) << engine->statusText();
  EXPECT_EQ(hooked->failedOpens.front(), "Cannot play cut.mp3: not an MP3 file");
  EXPECT_EQ(engine->fileName(), third);
  EXPECT_EQ(form->PlayingIndex, 2);
  EXPECT_EQ(control<QLabel>("Label2")->text().toStdString(), third);
  EXPECT_EQ(statusLine().toStdString(), "Cannot play cut.mp3: not an MP3 file");
  ASSERT_TRUE(waitFor([&] { return engine->currentPosition() > 0.05; })) << engine->statusText();
  EXPECT_EQ(engine->playState(), PlayState::Playing);
  EXPECT_EQ(hooked->failedOpens.size(), 1u);
}

TEST_F(UnplayableRows, APlaylistOfOnlyUnplayableRowsStopsAfterOneRound) {
  openWithEngine();
  const std::vector<std::string> rows{copyFixture("broken-text.mp3", "text.mp3"), stub("cut.mp3"),
                                      drive + "/missing.mp3", copyFixture("broken-empty.mp3", "empty.mp3")};
  addRows(rows);
  enterOn(1);

  // Rows 1, 2, 3 and 0 each tried once; the player rests on the last of them, saying why.
  ASSERT_TRUE(waitFor([&] { return hooked->failedOpens.size() >= rows.size(); })) << engine->statusText();
  EXPECT_EQ(hooked->failedOpens.size(), rows.size());
  EXPECT_EQ(engine->fileName(), rows[0]);
  EXPECT_EQ(form->PlayingIndex, 0);
  EXPECT_EQ(engine->playState(), PlayState::Stopped);
  EXPECT_EQ(engine->statusText().rfind("Cannot play text.mp3: ", 0), 0u) << engine->statusText();
  EXPECT_EQ(statusLine().toStdString(), engine->statusText());
  EXPECT_TRUE(messages.texts.empty());

  // The user's next start is a new round, and once it ends the player still plays.
  enterOn(3);
  ASSERT_TRUE(waitFor([&] { return hooked->failedOpens.size() >= 2 * rows.size(); })) << engine->statusText();
  EXPECT_EQ(hooked->failedOpens.size(), 2 * rows.size());
  EXPECT_EQ(form->PlayingIndex, 2);
  const std::string good = copyFixture("tone-440-mono-8k-mpeg25.mp3", "good.mp3");
  addRows({good});
  enterOn(4);
  ASSERT_TRUE(waitFor([&] { return engine->fileName() == good && engine->currentPosition() > 0.05; }))
      << engine->statusText();
}

}  // namespace
}  // namespace ravnel::testing
