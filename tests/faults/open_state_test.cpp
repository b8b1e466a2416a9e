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

TEST_F(OpenStateOfUnplayableFiles, AnAdvanceOntoABrokenRowShowsTheTimeAndTheReason) {
  const std::string good = copyFixture("tone-440-mono-8k-mpeg25.mp3", "a.mp3");
  const std::string broken = copyFixture("broken-text.mp3", "b.mp3");
  openWithEngine();
  addRow(good);
  addRow(broken);
  form->refreshPlaylist();
  enterOn(0);
  ASSERT_TRUE(waitFor([&] { return engine->fileName() == broken; })) << engine->statusText();
  expectTimeShownBesideTheReason("b.mp3");
  EXPECT_EQ(form->PlayingIndex, 1);
  EXPECT_EQ(engine->fileName(), broken);  // the playlist rests on the broken row
}

}  // namespace
}  // namespace ravnel::testing
