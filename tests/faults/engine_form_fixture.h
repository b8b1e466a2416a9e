#pragma once
// Form1 on temporary folders with the real audio engine behind it, played through SDL's disk
// driver into /dev/null at a few times real speed. A thin wrapper lets a test act at the very
// moment the engine reports the end of a file, before the window hears of it, and records each file
// the engine could not open.
#include "app/form_fixture.h"
#include "text/paths.h"
#include "platform/qt/post_to_thread.h"
#include "platform/audio/audio_engine.h"
#include "process_probe.h"

#include <QCoreApplication>
#include <QListView>

#include <cstdlib>
#include <string>
#include <vector>

namespace ravnel::testing {

class HookedPlayer : public MediaPlayer {
 public:
  explicit HookedPlayer(MediaPlayer& inner) : inner_(inner) {}

  std::function<void()> beforeEndOfStream;  // runs on the window's thread, then the window is told
  int endsSeen = 0;
  std::vector<std::string> failedOpens;  // the engine's reason, each time it could not open a file given

  void setListener(Listener listener) override {
    listener_ = std::move(listener);
    Listener hooked = listener_;
    hooked.endOfStream = [this] {
      ++endsSeen;
      if (beforeEndOfStream) beforeEndOfStream();
      if (listener_.endOfStream) listener_.endOfStream();
    };
    hooked.openFailed = [this] {
      failedOpens.push_back(inner_.statusText());
      if (listener_.openFailed) listener_.openFailed();
    };
    inner_.setListener(listener_.endOfStream ? hooked : Listener{});
  }
  void setFileName(const std::string& path) override { inner_.setFileName(path); }
  std::string fileName() const override { return inner_.fileName(); }
  double currentPosition() const override { return inner_.currentPosition(); }
  void setCurrentPosition(double seconds) override { inner_.setCurrentPosition(seconds); }
  void play() override { inner_.play(); }
  void pause() override { inner_.pause(); }
  void stop() override { inner_.stop(); }
  PlayState playState() const override { return inner_.playState(); }
  std::string statusText() const override { return inner_.statusText(); }
  double duration() const override { return inner_.duration(); }
  double volume() const override { return inner_.volume(); }
  void setVolume(double volume) override { inner_.setVolume(volume); }
  Subscription subscribeStatus(std::function<void()> listener) override {
    return inner_.subscribeStatus(std::move(listener));
  }

 private:
  MediaPlayer& inner_;
  Listener listener_;
};

inline std::string fixture(const std::string& name) { return std::string(RAVNEL_FIXTURES) + "/" + name; }

class EngineFormTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    ::setenv("SDL_DISKAUDIODELAY", "5", 1);  // ms per 1024-frame buffer: about four times real speed
    engine =
        std::make_unique<AudioEngine>([](std::function<void()> closure) { postToThreadOf(qApp, std::move(closure)); });
    hooked = std::make_unique<HookedPlayer>(*engine);
  }
  void TearDown() override {
    form.reset();
    hooked.reset();
    engine.reset();
    QCoreApplication::processEvents();  // closures the engine posted last find it gone and do nothing
    FormTest::TearDown();
  }

  Form1& openWithEngine() {
    form = std::make_unique<Form1>(Form1::Collaborators{drives, readerFactory, lister, messages, *hooked});
    form->show();
    return *form;
  }

  // A copy of a fixture on the temporary drive, under a name of the test's choosing.
  std::string copyFixture(const std::string& name, const std::string& as) {
    const std::string path = drive + "/" + as;
    fs::copy_file(fixture(name), path, fs::copy_options::overwrite_existing);
    return path;
  }

  void addRow(const std::string& path) {
    form->playlist().append(lastComponent(path), path, withoutTrailingSeparator(fs::path(path).parent_path().string()));
  }

  QListView* playlist() { return control<QListView>("List9"); }
  void select(int row) { playlist()->setCurrentIndex(playlist()->model()->index(row, 0)); }
  void enterOn(int row) {
    select(row);
    QTest::keyClick(playlist(), Qt::Key_Return);
  }

  // Waits, pumping events, until `done` holds; false only after a limit no machine needs.
  static bool waitFor(const std::function<bool()>& done, int milliseconds = 30000) {
    return QTest::qWaitFor(done, milliseconds);
  }

  // The playlist's three columns are still one row each per entry, and the window still shows it.
  void expectPlaylistWhole() {
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->playlist().Path1.count(), form->playlist().List9.count());
    EXPECT_EQ(form->playlist().Dirpath.count(), form->playlist().List9.count());
    EXPECT_EQ(playlist()->model()->rowCount(), form->playlist().List9.count());
    for (int r = 0; r < form->playlist().List9.count(); ++r)
      EXPECT_EQ(form->playlist().List9.at(r), lastComponent(form->playlist().Path1.at(r))) << r;
  }

  std::unique_ptr<AudioEngine> engine;
  std::unique_ptr<HookedPlayer> hooked;
};

}  // namespace ravnel::testing
