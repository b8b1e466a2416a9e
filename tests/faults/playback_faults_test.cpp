// Playback under abuse, with the real engine inside the window: broken files over and over, a file
// cut short while it plays, the playlist edited while playing and at the moment a file ends, a flood
// of Enter presses, transport spam. Afterwards the window is up, the playlist whole, the engine
// still plays, and memory has not grown.
#include "engine_form_fixture.h"

#include "platform/qt/picture_button.h"

#include <QLabel>

#include <random>

namespace ravnel::testing {
namespace {

using PlayState = MediaPlayer::PlayState;

class PlaybackFaults : public EngineFormTest {
 protected:
  // The engine has dealt with the file the window gave it last: sound came out, it said why it
  // cannot play it, or the file has already ended and the window moved on.
  bool settledOn(const std::string& path) {
    return engine->fileName() != path || engine->currentPosition() > 0.0 ||
           engine->statusText().rfind("Cannot play", 0) == 0;
  }
  void expectNoGrowthSince(long before) {
    const long growth = residentKilobytes() - before;
    RecordProperty("resident_growth_kb", static_cast<int>(growth));
    EXPECT_LT(growth, kAllowedGrowthKilobytes);
  }
  // After any abuse, the engine still plays a good file from the start.
  void expectStillPlays() {
    const std::string good = copyFixture("tone-440-stereo-44k-cbr.mp3", "check.mp3");
    addRow(good);
    form->refreshPlaylist();
    enterOn(form->playlist().List9.count() - 1);
    ASSERT_TRUE(waitFor([&] { return engine->fileName() == good && engine->currentPosition() > 0.1; }))
        << engine->statusText();
    EXPECT_EQ(engine->playState(), PlayState::Playing);
  }
};

TEST_F(PlaybackFaults, BrokenFilesPlayedInARowOverAndOver) {
  std::vector<std::string> rows;
  for (const char* name : {"broken-empty.mp3", "broken-text.mp3", "broken-truncated.mp3", "broken-flipped.mp3"})
    rows.push_back(copyFixture(name, name));
  rows.push_back(drive + "/missing.mp3");
  fs::create_directory(drive + "/folder.mp3");
  rows.push_back(drive + "/folder.mp3");
  openWithEngine();
  for (const auto& path : rows) addRow(path);
  form->refreshPlaylist();

  const auto round = [&] {
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      enterOn(r);
      ASSERT_TRUE(waitFor([&] { return settledOn(rows[static_cast<std::size_t>(r)]); }))
          << rows[static_cast<std::size_t>(r)];
    }
  };
  round();
  const long before = residentKilobytes();
  for (int i = 0; i < 30; ++i) round();
  expectNoGrowthSince(before);
  // Each says why it does not play, and the playlist goes on past it.
  for (const char* unplayable : {"broken-empty.mp3", "broken-text.mp3", "missing.mp3", "folder.mp3"}) {
    const std::size_t failedBefore = hooked->failedOpens.size();
    enterOn(static_cast<int>(std::find(rows.begin(), rows.end(), drive + "/" + unplayable) - rows.begin()));
    ASSERT_TRUE(waitFor([&] { return hooked->failedOpens.size() > failedBefore; })) << unplayable;
    EXPECT_EQ(hooked->failedOpens[failedBefore].rfind("Cannot play " + std::string(unplayable), 0), 0u)
        << hooked->failedOpens[failedBefore];
    EXPECT_NE(engine->fileName(), drive + "/" + unplayable);
  }
  expectPlaylistWhole();
  EXPECT_EQ(form->playlist().List9.count(), static_cast<int>(rows.size()));
  EXPECT_TRUE(messages.texts.empty());
  expectStillPlays();
}

struct Cut {
  const char* what;
  double keptFraction;
};

TEST_F(PlaybackFaults, FileTruncatedWhileItPlaysEndsAndTheNextRowFollows) {
  for (const Cut cut : {Cut{"to nothing", 0.0}, Cut{"to a third", 0.33}, Cut{"to half, mid-frame", 0.5}}) {
    SCOPED_TRACE(cut.what);
    if (form) TearDown(), SetUp();
    const std::string cutShort = copyFixture("steps-300-600-900.mp3", "a.mp3");
    const std::string next = copyFixture("tone-440-mono-8k-mpeg25.mp3", "b.mp3");
    openWithEngine();
    addRow(cutShort);
    addRow(next);
    form->refreshPlaylist();
    enterOn(0);
    ASSERT_TRUE(waitFor([&] { return engine->fileName() == cutShort && engine->currentPosition() > 0.05; }));
    const auto size = fs::file_size(cutShort);
    fs::resize_file(cutShort, static_cast<std::uintmax_t>(static_cast<double>(size) * cut.keptFraction));
    ASSERT_TRUE(waitFor([&] { return engine->fileName() == next; })) << engine->statusText();
    EXPECT_EQ(form->PlayingIndex, 1);
    expectPlaylistWhole();
  }
}

// Edits the playlist just as the playing file ends, before the window advances.
struct EditAtTheEnd {
  const char* what;
  std::function<void(Form1&)> edit;
};

TEST_F(PlaybackFaults, PlaylistEditedWhilePlayingAndAtTheMomentOfTheAdvance) {
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i)
    files.push_back(copyFixture("tone-440-mono-8k-mpeg25.mp3", "t" + std::to_string(i) + ".mp3"));
  files.push_back(copyFixture("broken-text.mp3", "broken.mp3"));
  const auto removeRow = [](int row) {
    return [row](Form1& w) {
      if (w.playlist().count() == 0) return;
      w.playlist().remove(std::min(row, w.playlist().count() - 1));
    };
  };
  const EditAtTheEnd edits[] = {
      {"the playing row removed", [](Form1& w) { w.playlist().remove(w.PlayingIndex); }},
      {"the first row removed", removeRow(0)},
      {"the last row removed", [](Form1& w) { w.playlist().remove(w.playlist().count() - 1); }},
      {"every row removed",
       [](Form1& w) {
         while (w.playlist().count() > 0) w.playlist().remove(0);
       }},
      {"a row added",
       [&files](Form1& w) { w.playlist().append("t0.mp3", files[0], fs::path(files[0]).parent_path()); }},
      {"a broken row put next",
       [&files](Form1& w) {
         w.playlist().remove(0);
         w.playlist().append("broken.mp3", files[4], fs::path(files[4]).parent_path());
       }},
  };

  openWithEngine();
  std::mt19937 random(7);
  for (int pass = 0; pass < 2; ++pass) {
    for (const EditAtTheEnd& edit : edits) {
      SCOPED_TRACE(edit.what);
      while (form->playlist().count() < 4) addRow(files[static_cast<std::size_t>(form->playlist().count())]);
      form->refreshPlaylist();
      bool edited = false;
      hooked->beforeEndOfStream = [&] {
        if (std::exchange(edited, true)) return;
        edit.edit(*form);
        form->refreshPlaylist();
      };
      int start = static_cast<int>(random() % static_cast<unsigned>(form->playlist().count()));
      while (form->playlist().Path1.at(start) == files[4])
        start = (start + 1) % form->playlist().count();  // one that ends
      const int endsBefore = hooked->endsSeen;
      enterOn(start);
      // While it plays: rows removed and added under it.
      for (int i = 0; i < 20 && form->playlist().count() > 1; ++i) {
        const int row = static_cast<int>(random() % static_cast<unsigned>(form->playlist().count()));
        if (i % 2 == 0) {
          const std::string path(form->playlist().Path1.at(row));
          select(row);
          QTest::keyClick(playlist(), Qt::Key_Delete);
          addRow(path);
          form->refreshPlaylist();
        } else {
          select(row);
        }
        QTest::qWait(2);
      }
      // The edit and the advance after it ran in the same EndOfStream.
      ASSERT_TRUE(waitFor([&] { return edited; })) << engine->statusText();
      EXPECT_GT(hooked->endsSeen, endsBefore);
      hooked->beforeEndOfStream = nullptr;
      expectPlaylistWhole();
      // The advance took a row that exists, or playback rests.
      if (form->PlayingIndex >= 0 && form->PlayingIndex < form->playlist().count()) {
        EXPECT_TRUE(waitFor([&] { return settledOn(std::string(form->playlist().Path1.at(form->PlayingIndex))); }))
            << engine->fileName();
      }
      QTest::mouseClick(control<PictureButton>("Image6"), Qt::LeftButton);
    }
  }
  EXPECT_TRUE(messages.texts.empty());
  expectStillPlays();
}

TEST_F(PlaybackFaults, ThousandRapidEnterPressesOnDifferentRows) {
  std::vector<std::string> rows;
  const char* names[] = {"tone-440-stereo-44k-cbr.mp3",
                         "broken-text.mp3",
                         "tone-1000-mono-48k-vbr.mp3",
                         "broken-empty.mp3",
                         "tone-440-mono-22k-mpeg2.mp3",
                         "broken-truncated.mp3",
                         "tagged.mp3",
                         "tone-440-stereo-44k-layer2.mp3"};
  for (int i = 0; i < 24; ++i) rows.push_back(copyFixture(names[i % 8], std::to_string(i) + "-" + names[i % 8]));
  openWithEngine();
  for (const auto& path : rows) addRow(path);
  form->refreshPlaylist();

  const auto presses = [&](int count, int offset) {
    for (int i = 0; i < count; ++i) {
      enterOn((i * 7 + offset) % static_cast<int>(rows.size()));
      if (i % 50 == 0) QCoreApplication::processEvents();
    }
  };
  presses(200, 0);
  ASSERT_TRUE(waitFor([&] { return settledOn(engine->fileName()); }));
  const long before = residentKilobytes();
  presses(800, 3);
  const std::string last = rows[static_cast<std::size_t>((799 * 7 + 3) % static_cast<int>(rows.size()))];
  EXPECT_EQ(form->playlist().Path1.at(form->PlayingIndex), last);
  EXPECT_EQ(engine->fileName(), last);
  ASSERT_TRUE(waitFor([&] { return settledOn(last); })) << engine->statusText();
  expectNoGrowthSince(before);
  expectPlaylistWhole();
  expectStillPlays();
}

TEST_F(PlaybackFaults, PauseAndStopSpam) {
  const std::string first = copyFixture("steps-300-600-900.mp3", "a.mp3");
  const std::string second = copyFixture("tone-440-mono-8k-mpeg25.mp3", "b.mp3");
  openWithEngine();
  addRow(first);
  addRow(second);
  form->refreshPlaylist();
  enterOn(0);
  QWidget* pictures[] = {control("Image2"), control("Image3"), control("Image6")};
  std::mt19937 random(11);
  const auto spam = [&](int count) {
    for (int i = 0; i < count; ++i) {
      switch (random() % 5) {
        case 0:
        case 1:
        case 2:
          QTest::mouseClick(pictures[random() % 3], Qt::LeftButton);
          break;
        case 3:
          QTest::keyClick(playlist(), Qt::Key_Space);
          break;
        default:
          enterOn(static_cast<int>(random() % 2));
          break;
      }
      if (i % 25 == 0) QTest::qWait(1);
    }
  };
  // The engine has worked through what the spam asked once a file given after it plays: it takes
  // its commands in order.
  const auto settled = [&] {
    enterOn(0);
    return waitFor([&] { return engine->fileName() == first && engine->currentPosition() > 0.05; });
  };
  spam(200);
  ASSERT_TRUE(settled()) << engine->statusText();
  const long before = residentKilobytes();
  spam(1000);
  ASSERT_TRUE(settled()) << engine->statusText();
  expectNoGrowthSince(before);
  // Play, pause and stop still mean what they say.
  enterOn(0);
  ASSERT_TRUE(waitFor([&] { return engine->fileName() == first && engine->currentPosition() > 0.1; }));
  QTest::mouseClick(pictures[1], Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return engine->playState() == PlayState::Paused; }));
  const double pausedAt = engine->currentPosition();
  QTest::qWait(100);
  EXPECT_NEAR(engine->currentPosition(), pausedAt, 0.05);
  QTest::mouseClick(pictures[2], Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return engine->playState() == PlayState::Stopped && engine->currentPosition() < 0.05; }));
  QTest::mouseClick(pictures[0], Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return engine->currentPosition() > 0.1; }));
  expectPlaylistWhole();
}

}  // namespace
}  // namespace ravnel::testing
