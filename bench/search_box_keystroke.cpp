// One keystroke in the search box of a window whose file catalogue is full (32,767 rows): the key
// goes through the window's handlers (tracking on the key, then the edit, the list following the
// text, tracking again). Typing runs forward through a name and back with Backspace, so every
// step is one real keystroke that changes the text.
#include "support/bench_window.h"
#include "support/ratio_reporter.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace {

using namespace ravnel;
using namespace ravnel::bench;

constexpr int kRows = StringList::kMaxRows;

// Made by main after the QApplication, and gone before it.
BenchWindow* theWindow = nullptr;
BenchWindow& window() { return *theWindow; }

// Names to type, spread over the catalogue.
std::vector<std::string> targets() {
  const auto& rows = window().form->lists().List3.rows();
  std::vector<std::string> names;
  // QTest types ASCII only; a name is typed up to its first other character.
  for (int i = 1; i <= 7; ++i) {
    std::size_t row = rows.size() * static_cast<std::size_t>(i) / 8;
    while (static_cast<unsigned char>(rows[row][0]) >= 0x80) ++row;
    names.emplace_back(rows[row]);
  }
  return names;
}

class Typist {
 public:
  explicit Typist(QLineEdit* edit) : edit_(edit), names_(targets()) {}
  // One keystroke: the next character of the name, or a Backspace on the way back.
  void key() {
    const QString name = QString::fromStdString(names_[which_]);
    if (forward_) {
      QTest::keyClick(edit_, name.at(typed_).toLatin1());
      if (++typed_ == name.size() || typed_ == 12 || name.at(typed_).unicode() >= 0x80) forward_ = false;
    } else {
      QTest::keyClick(edit_, Qt::Key_Backspace);
      if (--typed_ == 0) {
        forward_ = true;
        which_ = (which_ + 1) % names_.size();
      }
    }
  }

 private:
  QLineEdit* edit_;
  std::vector<std::string> names_;
  std::size_t which_ = 0;
  int typed_ = 0;
  bool forward_ = true;
};

QLineEdit* edit() { return window().form->findChild<QLineEdit*>(QStringLiteral("Combo1Edit")); }

void BM_keystroke(benchmark::State& state) {
  QLineEdit* e = edit();
  e->setFocus();
  e->clear();
  Typist typist(e);
  for (auto _ : state) typist.key();
}
BENCHMARK(BM_keystroke)->Unit(benchmark::kMicrosecond);

// The same, and the window repainted before the next key, as a user sees it.
void BM_keystrokeAndPaint(benchmark::State& state) {
  QLineEdit* e = edit();
  auto* list = window().form->findChild<QListView*>(QStringLiteral("Combo1List"));
  e->setFocus();
  e->clear();
  Typist typist(e);
  for (auto _ : state) {
    typist.key();
    list->repaint();
    e->repaint();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_keystrokeAndPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  useOffscreenByDefault();
  QApplication app(argc, argv);
  BenchWindow w("/media/ann/MUSIC");
  w.fillCatalogue("/media/ann/MUSIC", kRows);
  theWindow = &w;
  return runWithRatios(argc, argv,
                       {{"BM_keystroke", "", "goal < 200 us"}, {"BM_keystrokeAndPaint", "", "with the repaint"}});
}
