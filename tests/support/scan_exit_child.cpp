// The window's end in a process of its own, while a walk of a local drive is held by a read that
// never returns: starts "Add Files" on the drive given, says "walking" on stdout, waits for a line
// on stdin, says "closing", presses Ctrl+Q and leaves main the usual way. A test times the rest.
#include "app/form1.h"
#include "app/transport_keys.h"
#include "fakes/fake_player.h"
#include "platform/disk/disk_directory_reader.h"
#include "platform/disk/disk_folder_lister.h"
#include "platform/qt/message_boxes.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

class OneDrive : public ravnel::DriveSource {
 public:
  explicit OneDrive(std::string root) : root_(std::move(root)) {}
  std::vector<ravnel::Drive> drives() override { return {ravnel::Drive{"Home", root_}}; }
  bool reachable(const std::string&) override { return true; }

 private:
  std::string root_;
};

class Silent : public ravnel::MessageBoxes {
 public:
  void show(QWidget*, const QString& text) override { std::printf("message %s\n", text.toUtf8().constData()); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  QApplication app(argc, argv);
  OneDrive drives(argv[1]);
  Silent messages;
  ravnel::DiskFolderLister lister;
  ravnel::testing::FakePlayer player;
  auto form = std::make_unique<ravnel::Form1>(ravnel::Form1::Collaborators{
      drives, [](const std::string& root) { return std::make_unique<ravnel::DiskDirectoryReader>(root); }, lister,
      messages, player});
  new ravnel::TransportKeys(*form);  // as the program binds them; Ctrl+Q among them
  form->show();
  if (!QTest::qWaitForWindowActive(form.get())) std::printf("not active\n");
  QTest::mouseClick(form->findChild<QPushButton*>("Command4"), Qt::LeftButton);
  std::printf("%s\n", form->scanning() ? "walking" : "not walking");
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  auto* list = form->findChild<QListView*>("List9");
  list->setFocus();
  std::printf("closing\n");
  std::fflush(stdout);
  QTest::keyClick(list, Qt::Key_Q, Qt::ControlModifier);
  if (!QTest::qWaitFor([&] { return !form->isVisible(); }, 5000)) {
    std::printf("still open\n");
    return 3;
  }
  form.reset();
  return 0;
}
