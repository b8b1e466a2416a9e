#pragma once
// The window with the real engine, its notifications delivered through Qt's event loop as the
// program delivers them, and a playlist of given files.
#include "platform/audio/audio_engine.h"
#include "support/bench_window.h"

#include <QListView>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace ravnel::bench {

struct PlayingWindow {
  explicit PlayingWindow(const std::vector<std::string>& files)
      : engine([](std::function<void()> closure) {
          QMetaObject::invokeMethod(qApp, std::move(closure), Qt::QueuedConnection);
        }),
        window(std::make_unique<BenchWindow>("/", &engine)) {
    Form1& form = *window->form;
    for (const std::string& file : files) form.playlist().append(file.substr(file.rfind('/') + 1), file, "/");
    form.refreshPlaylist();
    playlist = form.findChild<QListView*>(QStringLiteral("List9"));
  }
  ~PlayingWindow() { window.reset(); }  // before the engine

  // Enter on playlist row `row`, as the user presses it.
  void enterOn(int row) {
    playlist->setFocus();
    playlist->setCurrentIndex(playlist->model()->index(row, 0));
    QTest::keyClick(playlist, Qt::Key_Return);
  }

  AudioEngine engine;
  std::unique_ptr<BenchWindow> window;
  QListView* playlist = nullptr;
};

}  // namespace ravnel::bench
