// An unplayable file still changes the open state: the window shows its time (at zero) and runs
// its timer, while the status line says why the file does not play.
#include "engine_form_fixture.h"

#include <QLabel>
#include <QTimer>

namespace ravnel::testing {
namespace {

class OpenStateOfUnplayableFiles : public EngineFormTest {
 protected:
  QLabel* elapsed() { return control<QLabel>("Label5"); }
  QTimer* timer() { return control<QTimer>("Timer1"); }
  QString statusLine() { return control<QLabel>("status")->toolTip(); }

  // Label5 up and counting from zero, and the reason in the status line.
  void expectTimeShownBesideTheReason(const std::string& name) {
    ASSERT_TRUE(waitFor([&] { return engine->statusText().rfind("Cannot play " + name, 0) == 0; }))
        << engine->statusText();
    ASSERT_TRUE(waitFor([&] { return elapsed()->text() == "Time: 00:00"; })) << elapsed()->text().toStdString();
    EXPECT_TRUE(elapsed()->isVisible());
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(statusLine().toStdString(), engine->statusText());
  }
};

TEST_F(OpenStateOfUnplayableFiles, AnUnplayableFirstFileShowsTheTimeAndTheReason) {
  for (const char* name : {"broken-empty.mp3", "broken-text.mp3"}) {
    SCOPED_TRACE(name);
    if (form) TearDown(), SetUp();
    const std::string path = copyFixture(name, name);
    openWithEngine();
    addRow(path);
    form->refreshPlaylist();
    enterOn(0);
    expectTimeShownBesideTheReason(name);
  }
}

TEST_F(OpenStateOfUnplayableFiles, AnAdvanceOntoABrokenRowNamesItAndPlaysTheNext) {
  const std::string good = copyFixture("tone-440-mono-8k-mpeg25.mp3", "a.mp3");
  const std::string broken = copyFixture("broken-text.mp3", "b.mp3");
  openWithEngine();
  addRow(good);
  addRow(broken);
  form->refreshPlaylist();
  enterOn(0);
  ASSERT_TRUE(waitFor([&] { return !hooked->failedOpens.empty(); })) << engine->statusText();
  EXPECT_EQ(hooked->failedOpens.front(), "Cannot play b.mp3: not an MP3 file");
  // Past the broken row, the first again: it plays, with the time up and the broken row named.
  EXPECT_EQ(form->PlayingIndex, 0);
  EXPECT_EQ(engine->fileName(), good);
  EXPECT_EQ(statusLine().toStdString(), "Cannot play b.mp3: not an MP3 file");
  ASSERT_TRUE(waitFor([&] { return engine->currentPosition() > 0.05; })) << engine->statusText();
  EXPECT_TRUE(elapsed()->isVisible());
  EXPECT_TRUE(timer()->isActive());
}

}  // namespace
}  // namespace ravnel::testing
