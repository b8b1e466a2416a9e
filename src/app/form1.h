#pragma once
// The main window. It owns every list, the two window-level fields and the controls; its handlers
// are thin and leave the rules to the catalogue, playlist and playback code. The lists keep their
// names on the two records it holds: lists().List3, playlist().List9.
#include "catalogue/catalogue_lists.h"
#include "catalogue/drives.h"
#include "playback/media_player.h"
#include "playlist/folder_lister.h"
#include "playlist/playlist_columns.h"
#include "playlist/search_box_state.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QListView;
class QPushButton;
class QTimer;

namespace ravnel {

class MediaDisplay;
class MessageBoxes;
class PictureButton;
class ScanJob;
class SearchBox;
class StringListModel;

class Form1 : public QWidget {
  Q_OBJECT
 public:
  using ReaderFactory = std::function<std::unique_ptr<DirectoryReader>(const std::string& root)>;

  struct Collaborators {
    DriveSource& drives;
    ReaderFactory directoryReader;  // dirList and Fillist: reads the directories of one volume
    FolderLister& Dirfile;
    MessageBoxes& messages;
    MediaPlayer& M1;
  };

  explicit Form1(Collaborators collaborators, QWidget* parent = nullptr);
  ~Form1() override;

  // The hidden lists behind the search box, and the playlist's three columns.
  CatalogueLists& lists() { return lists_; }
  const CatalogueLists& lists() const { return lists_; }
  PlaylistColumns& playlist() { return playlist_; }
  const PlaylistColumns& playlist() const { return playlist_; }

  // Window-level fields.
  std::string SearchMode;    // "file" after "Add Files", "dir" after "Add Folders"; the scan kind
  int32_t PlayingIndex = 0;  // the playlist row most recently started

  // Hidden counters of files found, held as text like the labels they once were.
  QString lblCount = QStringLiteral("0");
  QString lblCount1 = QStringLiteral("0");

  // Public methods of the window.
  void find();
  void findFolders();
  void DeleteItem();
  void TimeFor();

  // Handlers.
  void Command4_Click();  // "Add Files"
  void Command5_Click();  // "Add Folders"
  void Command2_Click();  // "Add to Playlist"
  void Drive1_Change(int index);
  void Command3_Click();  // the play routine: plays the playlist's current row
  void Image2_Click();    // play
  void Image3_Click();    // pause
  void Image6_Click();    // stop
  void M1_EndOfStream();
  void M1_OpenStateChange();
  void M1_PlayStateChange();

  // For the desktop's media controls and files opened from outside.
  void playRow(int row);
  void playNext();      // the row after the one playing, the first after the last
  void playPrevious();  // the row before the one playing, the last before the first
  // Appends each path that is a readable MP3 file and plays the first of them; each other path is
  // reported in the player's status line and skipped. Returns how many were added.
  int openFiles(const std::vector<std::string>& paths);
  MediaPlayer& player() { return c_.M1; }
  void togglePlayPause();
  // A message in the player's status line, until the player's own status changes.
  void showStatus(const QString& text);

  // Shows the playlist columns again after they were changed directly.
  void refreshPlaylist();

  bool scanning() const { return scan_ != nullptr; }
  const SearchBoxState& Combo1State() const;
  void cancelScan();
  // The drive root that the drive box shows.
  std::string currentDriveRoot() const;

 signals:
  void scanFinished();
  void playerChanged();  // the playback status, the file or its length may have changed

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void buildDriveRow();
  void buildSearchBox();
  void buildPlaylist();
  void buildPlayer();
  void buildFolderAndPathLabels();
  void buildScanPanel();
  void buildKeyboardAccess();
  void startScan(std::string mode);
  bool scanningFiles() const { return SearchMode == "file"; }
  void finishScan();
  void FinishFileScan();
  void FinishFolderScan();
  void finishCounter(QString& counter);
  void setScanning(bool on);
  void fillDriveBox(const std::string& keepRoot);
  void drivesChanged();
  void showProgress();
  void addRoutine();
  void track();
  void showMessage(std::string_view text);
  void showSearchCaption(const QString& text);  // Label1
  void showElapsed(const QString& text);        // Label5
  void showFolder(const QString& text);         // Label6
  void showPlaylistRow(int row);
  void clearPictureBorders();

  Collaborators c_;
  CatalogueLists lists_;
  PlaylistColumns playlist_;
  std::vector<Drive> drives_;
  int driveIndex_ = -1;  // the drive dirList is on
  std::unique_ptr<ScanJob> scan_;
  Subscription statusSubscription_;  // the player's status, passed on as playerChanged
  std::string shownTime_;  // what Label5 shows, so a timer tick can skip an unchanged text
  static constexpr long long kNoTimeKey = std::numeric_limits<long long>::min() + 1;  // no position gives it
  long long shownTimeKey_ = kNoTimeKey;  // timeTextKey of the position shownTime_ was made from

  // Controls, by their names in the window design.
  QLabel* Label9 = nullptr;
  QComboBox* Drive1 = nullptr;
  QPushButton* Command4 = nullptr;
  QPushButton* Command5 = nullptr;
  QLabel* Label1 = nullptr;
  SearchBox* Combo1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Pla = nullptr;
  QLabel* Label5 = nullptr;
  QPushButton* Command2 = nullptr;
  QListView* List9View = nullptr;  // objectName "List9"; its rows are playlist().List9
  StringListModel* List9Model = nullptr;
  MediaDisplay* M1Display = nullptr;  // objectName "M1": the player's own display
  QGroupBox* Frame1 = nullptr;
  PictureButton* Image2 = nullptr;
  PictureButton* Image3 = nullptr;
  PictureButton* Image6 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label2 = nullptr;
  QTimer* Timer1 = nullptr;

  // Shown over the search box while a walk runs.
  QWidget* scanPanel_ = nullptr;
  QLabel* scanText_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QTimer* progressTimer_ = nullptr;
};

}  // namespace ravnel
