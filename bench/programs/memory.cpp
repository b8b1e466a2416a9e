// Resident memory of the window, empty or with a full file catalogue (32,767 files, the lists'
// limit, with paths like a music drive's), after the search box has been filled and drawn.
// Run it once for each and take the difference:
//
//   bench_memory empty
//   bench_memory full
#include "support/bench_window.h"

#include <QListView>

#include <cstdio>
#include <fstream>
#include <string>

using namespace ravnel;
using namespace ravnel::bench;

namespace {

// A field of /proc/self/status in KiB (VmRSS, VmHWM).
long statusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "empty" && mode != "full") {
    std::fprintf(stderr, "usage: %s empty|full\n", argv[0]);
    return 2;
  }
  useOffscreenByDefault();
  QApplication app(argc, argv);
  const std::string root = "/media/ann/MUSIC DRIVE";
  BenchWindow window(root);
  if (mode == "full") window.fillCatalogue(root, StringList::kMaxRows);
  window.form->findChild<QListView*>(QStringLiteral("Combo1List"))->repaint();
  QApplication::processEvents();
  std::printf("MEMORY %s window: %.1f MiB resident (peak %.1f MiB), %d rows in the search box\n", mode.c_str(),
              statusKiB("VmRSS") / 1024.0, statusKiB("VmHWM") / 1024.0, window.form->Combo1State().rows.count());
  return 0;
}
