// "Add Files" end to end, from the click to a filled search box painted on the offscreen screen,
// against the walk alone on the same drive, interleaved rounds, medians.
//
//   bench_add_files ROOT [ROUNDS] [SETTLE_MS [remote]]
//
// The walk alone is the one "Add Files" runs: on a local drive read on the walk's own thread, on
// a drive given as remote read ahead on the pool. SETTLE_MS waits before each run, so that on the
// delay file system each starts from a cold cache.
#include "catalogue/catalogue_lists.h"
#include "catalogue/read_ahead_walk.h"
#include "catalogue/walk.h"
#include "platform/disk/disk_directory_reader.h"
#include "support/bench_window.h"
#include "support/timing.h"

#include <QEventLoop>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace ravnel;
using namespace ravnel::bench;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ROOT [ROUNDS] [SETTLE_MS [remote]]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  const int settleMs = argc > 3 ? std::atoi(argv[3]) : 0;
  const bool remote = argc > 4 && std::string(argv[4]) == "remote";
  const auto settle = [settleMs] { std::this_thread::sleep_for(std::chrono::milliseconds(settleMs)); };
  useOffscreenByDefault();
  QApplication app(argc, argv);
  BenchWindow window(root, nullptr, remote);
  Form1& form = *window.form;
  auto* addFiles = form.findChild<QPushButton*>(QStringLiteral("Command4"));
  auto* list = form.findChild<QListView*>(QStringLiteral("Combo1List"));

  std::vector<double> toFinished;  // click to scanFinished: the walk, find and the box's rows
  auto addFilesOnce = [&] {
    const double start = nowSeconds();
    QEventLoop loop;
    QObject::connect(&form, &Form1::scanFinished, &loop, [&] {
      toFinished.push_back(nowSeconds() - start);
      loop.quit();
    });
    QTest::mouseClick(addFiles, Qt::LeftButton);
    if (form.scanning()) loop.exec();
    list->repaint();  // the filled box drawn, not just scheduled
    QApplication::processEvents();
    return nowSeconds() - start;
  };
  auto walkOnce = [&] {
    const double start = nowSeconds();
    ScanLists lists;
    if (remote) {
      walkDriveReadingAhead(root, std::make_shared<DiskDirectoryReader>(root), lists, WalkOptions{});
    } else {
      DiskDirectoryReader reader(root);
      walkDrive(root, reader, lists, WalkOptions{});
    }
    return nowSeconds() - start;
  };

  addFilesOnce();  // warm the cache and the window
  walkOnce();
  std::vector<double> endToEnd, walk;
  for (int i = 0; i < rounds; ++i) {
    settle();
    endToEnd.push_back(addFilesOnce());
    settle();
    walk.push_back(walkOnce());
  }
  const int rows = form.Combo1State().rows.count();
  // Every round after the first also frees the catalogue of the round before, as a second
  // "Add Files" does; what that costs, alone:
  const double emptyingStart = nowSeconds();
  emptyForAddFiles(form.lists());
  const double emptying = nowSeconds() - emptyingStart;
  std::printf("\"Add Files\" on %s: %d rows in the search box, median of %d rounds\n", root.c_str(), rows, rounds);
  std::printf("  Add Files %8.1f ms\n", median(endToEnd) * 1e3);
  std::printf("            %8.1f ms of it to scanFinished, the rest drawing\n", median(toFinished) * 1e3);
  std::printf("            %8.1f ms of it emptying the catalogue of the round before\n", emptying * 1e3);
  std::printf("  walk      %8.1f ms\n", median(walk) * 1e3);
  std::printf("RATIO Add Files / walk = %.2f\n", median(endToEnd) / median(walk));
  for (const std::string& text : window.messages.texts) std::printf("  message: %s\n", text.c_str());
  return rows > 0 ? 0 : 1;
}
