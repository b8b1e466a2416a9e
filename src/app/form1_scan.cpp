// "Add Files", "Add Folders" and the drive box: the walk, its progress and its finish step.
#include "app/form1.h"

#include "app/scan_job.h"
#include "catalogue/file_catalogue.h"
#include "catalogue/folder_catalogue.h"
#include "catalogue/scan_command.h"
#include "platform/qt/drive_box.h"
#include "platform/qt/search_box.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace ravnel {
namespace {

// The numeric value of a counter's leading number; 0 when its text does not start with one.
int leadingNumber(const QString& text) {
  int value = 0;
  for (const QChar c : text) {
    if (!c.isDigit() || value > 100000000) break;
    value = value * 10 + c.digitValue();
  }
  return value;
}

}  // namespace

void Form1::Drive1_Change(int index) {
  if (index >= 0 && index < static_cast<int>(drives_.size()) &&
      collaborators_.drives.reachable(drives_[static_cast<std::size_t>(index)].root))
    driveIndex_ = index;
  // A drive that cannot be reached puts the box back on the drive it showed, silently.
  if (Drive1->currentIndex() != driveIndex_) Drive1->setCurrentIndex(driveIndex_);
}

// The drive box shows drives_; it stays on keepRoot if that is still offered, else on the first
// drive that can be reached.
void Form1::fillDriveBox(const std::string& keepRoot) {
  const QSignalBlocker quiet(Drive1);
  Drive1->setDrives(drives_);
  driveIndex_ = -1;
  for (int i = 0; i < static_cast<int>(drives_.size()) && driveIndex_ < 0; ++i)
    if (!keepRoot.empty() && drives_[static_cast<std::size_t>(i)].root == keepRoot) driveIndex_ = i;
  for (int i = 0; i < static_cast<int>(drives_.size()) && driveIndex_ < 0; ++i)
    if (collaborators_.drives.reachable(drives_[static_cast<std::size_t>(i)].root)) driveIndex_ = i;
  Drive1->setCurrentIndex(driveIndex_);
  Drive1->setToolTip(Drive1->currentText());  // the signal that would set it is blocked
}

// A volume was mounted or unmounted. If the drive being walked went away, its walk ends as on a
// drive that cannot be read, keeping what it found.
void Form1::drivesChanged() {
  std::vector<Drive> now = collaborators_.drives.drives();
  if (now == drives_) return;
  const std::string shown = currentDriveRoot();
  drives_ = std::move(now);
  fillDriveBox(shown);
  if (scan_ && std::none_of(drives_.begin(), drives_.end(), [&](const Drive& d) { return d.root == scan_->root(); }))
    scan_->cancel();
}

void Form1::Command4_Click() { startScan(std::string(kFilesMode)); }
void Form1::Command5_Click() { startScan(std::string(kFoldersMode)); }

void Form1::startScan(std::string mode) {
  if (scan_) return;
  SearchMode = std::move(mode);
  const bool files = scanningFiles();
  showSearchCaption(files ? QStringLiteral("Filename:") : QStringLiteral("Folder:"));
  setCursor(Qt::WaitCursor);
  Combo1->clear();
  const std::string root = currentDriveRoot();
  const WalkOptions options = beginScanCommand(lists_, Combo1->state().rows, SearchMode, root);
  const bool remote = driveIndex_ >= 0 && drives_[static_cast<std::size_t>(driveIndex_)].remote;
  scan_ = std::make_unique<ScanJob>(collaborators_.directoryReader(root), root, options, remote);
  connect(scan_.get(), &ScanJob::finished, this, &Form1::finishScan);
  setScanning(true);
  scan_->start();
}

void Form1::finishScan() {
  const std::unique_ptr<ScanJob> job = std::move(scan_);
  const bool files = scanningFiles();
  QString& counter = files ? lblCount : lblCount1;
  counter = QString::number(leadingNumber(counter) + job->result().filesFound);
  setScanning(false);

  switch (job->result().end) {
    case WalkEnd::ListFull:
      showMessage("You've filled the list box. Abandoning search...");
      break;
    case WalkEnd::Failed:
      showMessage(job->result().error);
      break;
    case WalkEnd::Completed:
    case WalkEnd::Cancelled:
      break;
  }

  endScanCommand(lists_, SearchMode, job->takeLists(), [this, files] {
    if (files)
      find();
    else
      findFolders();
  });
  unsetCursor();
  if (files)
    FinishFileScan();
  else
    FinishFolderScan();
  Combo1->setFocus();
  Command2->setEnabled(!Combo1->state().rows.empty());
  emit scanFinished();
}

void Form1::FinishFileScan() { finishCounter(lblCount); }
void Form1::FinishFolderScan() { finishCounter(lblCount1); }

void Form1::finishCounter(QString& counter) {
  if (leadingNumber(counter) == 0) {
    showMessage("There is no Mp3 Files in this Drive.");
    Drive1->setFocus();
  }
  counter = QStringLiteral("0");
}

void Form1::find() {
  buildFileCatalogue(lists_, Combo1->state().rows);
  Combo1->reloadRows();
}

void Form1::findFolders() {
  buildFolderCatalogue(lists_, Combo1->state().rows);
  Combo1->reloadRows();
}

void Form1::cancelScan() {
  if (scan_) scan_->cancel();
}

void Form1::setScanning(bool on) {
  for (QWidget* control :
       {static_cast<QWidget*>(Command4), static_cast<QWidget*>(Command5), static_cast<QWidget*>(Drive1)})
    control->setEnabled(!on);
  if (on) Command2->setEnabled(false);
  scanPanel_->setVisible(on);
  if (on) {
    scanPanel_->raise();
    scanPanel_->layout()->activate();  // the text is fitted to the label's width
    showProgress();
    progressTimer_->start();
  } else {
    progressTimer_->stop();
  }
}

void Form1::showProgress() {
  if (!scan_) return;
  const int found = scan_->filesFound();
  const QString folder = QString::fromStdString(scan_->folderBeingRead());
  // The folder keeps to one line, shortened in the middle, so both lines always show whole.
  const QString reading = QStringLiteral("Reading ");
  const QFontMetrics metrics = scanText_->fontMetrics();
  const int room = scanText_->contentsRect().width() - metrics.horizontalAdvance(reading);
  scanText_->setText(QStringLiteral("%1 %2 found\n%3%4")
                         .arg(found)
                         .arg(found == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                         .arg(reading, metrics.elidedText(folder, Qt::ElideMiddle, room)));
}

}  // namespace ravnel
