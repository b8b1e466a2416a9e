#pragma once
// Form1 built as the program builds it, on one folder acting as the drive, with message boxes
// that are recorded instead of shown.
#include "app/form1.h"
#include "platform/qt/message_boxes.h"
#include "platform/disk/disk_directory_reader.h"
#include "platform/disk/disk_folder_lister.h"
#include "support/synthetic_names.h"

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ravnel::bench {

class RecordedMessages : public MessageBoxes {
 public:
  void show(QWidget*, const QString& text) override { texts.push_back(text.toStdString()); }
  std::vector<std::string> texts;
};

class OneDrive : public DriveSource {
 public:
  explicit OneDrive(std::string root, bool remote = false) : root_(std::move(root)), remote_(remote) {}
  std::vector<Drive> drives() override { return {Drive{"Bench", root_, remote_}}; }
  bool reachable(const std::string&) override { return true; }

 private:
  std::string root_;
  bool remote_;
};

// A player that plays nothing, for the benchmarks that do not measure playback.
class SilentPlayer : public MediaPlayer {
 public:
  void setListener(Listener) override {}
  void setFileName(const std::string& path) override { file_ = path; }
  std::string fileName() const override { return file_; }
  double currentPosition() const override { return 0.0; }
  void setCurrentPosition(double) override {}
  void play() override {}
  void pause() override {}
  void stop() override {}

 private:
  std::string file_;
};

// Everything a Form1 needs, kept alive beside it.
struct BenchWindow {
  // remote: the drive is a share, walked with its directories read ahead as the player does there.
  explicit BenchWindow(const std::string& root, MediaPlayer* player = nullptr, bool remote = false)
      : drives(root, remote), M1(player ? *player : silent) {
    form = std::make_unique<Form1>(Form1::Collaborators{
        drives, [](const std::string& r) { return std::make_unique<DiskDirectoryReader>(r); }, lister, messages, M1});
    form->show();
    QApplication::processEvents();
  }
  ~BenchWindow() { form.reset(); }

  // Fills the scan lists with `count` rows below root and builds the file catalogue from them,
  // as "Add Files" does after its walk.
  void fillCatalogue(const std::string& root, int count) {
    for (const ScanRow& row : syntheticScan(root, count)) form->lists().addFound(row.prefix, row.name);
    form->lists().fileScanRoot = root;
    form->SearchMode = "file";
    form->find();
    form->lists().lstFoundFiles.clear();
    QApplication::processEvents();
  }

  OneDrive drives;
  SilentPlayer silent;
  MediaPlayer& M1;
  DiskFolderLister lister;
  RecordedMessages messages;
  std::unique_ptr<Form1> form;
};

// Qt's offscreen platform unless the caller chose one: no display needed.
inline void useOffscreenByDefault() { ::setenv("QT_QPA_PLATFORM", "offscreen", 0); }

}  // namespace ravnel::bench
