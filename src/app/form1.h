#pragma once
// The main window. It owns every list, the two window-level fields and the controls; its handlers
// are thin and leave the rules to the catalogue, playlist and playback code. The lists keep their
// names on the two records it holds: lists().List3, playlist().List9.
#include "catalogue/catalogue_lists.h"
#include "catalogue/scan_command.h"
#include "drives/drives.h"
#include "playback/look_pace.h"
#include "playback/media_player.h"
#include "playback/transport.h"
#include "playlist/folder_lister.h"
#include "playlist/playlist_columns.h"
#include "playlist/search_box_state.h"
#include "platform/patience.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QListView;
class QPushButton;
class QTimer;

namespace ravnel {

class DriveBox;
class FrameTimer;
class MediaDisplay;
class MessageBoxes;
class OutsideCalls;
class OutsideFileOpener;
class PictureButton;
class ScanJob;
class SearchBox;
class StringListModel;

// How long "Add to Playlist" waits for a folder's listing before it says the folder is not answering.
inline constexpr std::chrono::milliseconds kListingPatience = patience::kFolderListing;

class Form1 : public QWidget {
  Q_OBJECT
 public:
  // Makes a reader for one walk; each walk gets its own, used on the scan thread only.
  using ReaderFactory = std::function<std::unique_ptr<DirectoryReader>(const std::string& root)>;

  // What the window works through, so tests can give it temporary drives and a fake player.
  struct Collaborators {
    DriveSource& drives;            // the volumes the drive box offers
    ReaderFactory directoryReader;  // dirList and Fillist: reads the directories of one volume
    FolderLister& Dirfile;          // lists a folder's MP3 files afresh for "Add to Playlist"
    MessageBoxes& messages;         // the modal message boxes (recorded in tests)
    MediaPlayer& M1;                // the media player; notifications arrive on this thread
  };

  // Builds the controls in their load state; the drive box shows the first reachable drive.
  explicit Form1(Collaborators collaborators, QWidget* parent = nullptr);
  // Stops a walk and the player before the lists they refer to go.
  ~Form1() override;

  // The hidden lists behind the search box, and the playlist's three columns.
  CatalogueLists& lists() { return lists_; }
  const CatalogueLists& lists() const { return lists_; }
  PlaylistColumns& playlist() { return playlist_; }
  const PlaylistColumns& playlist() const { return playlist_; }

  // Window-level fields.
  std::string SearchMode;    // "file" after "Add Files", "dir" after "Add Folders"; the scan kind
  int32_t PlayingIndex = 0;  // the playlist row most recently started (by transport_)

  // Hidden counters of files found, held as text like the labels they once were.
  QString lblCount = QStringLiteral("0");   // files found by "Add Files"
  QString lblCount1 = QStringLiteral("0");  // files found by "Add Folders"

  // Public methods of the window.
  void find();         // builds the file catalogue and the search box's rows from the scan lists
  void findFolders();  // builds the folder catalogue and the search box's rows from the scan lists
  void DeleteItem();   // removes the playlist's selected row, or says to select one
  void TimeFor();      // Timer1's tick: the elapsed time in Label5

  // Handlers.
  void Command4_Click();          // "Add Files"
  void Command5_Click();          // "Add Folders"
  void Command2_Click();          // "Add to Playlist"
  void Drive1_Change(int index);  // a drive that cannot be reached puts the box back
  void Command3_Click();          // the play routine: plays the playlist's current row
  bool List9_KeyDown(int key);    // Delete, Enter and Space in the playlist; false for other keys
  void Image2_Click();            // play
  void Image3_Click();            // pause
  void Image6_Click();            // stop, and rewind
  void M1_EndOfStream();          // the file ended: the next row, or rest
  void M1_OpenStateChange();      // a file is open: Label5 shows and Timer1 runs
  void M1_PlayStateChange();      // Label5 shows "0" until the next tick
  void M1_OpenFailed();           // the file cannot be played: the next row, named in the status line

  // For the desktop's media controls and files opened from outside.
  void playRow(int row);  // selects row and plays it; nothing for a row that is not there
  void playNext();        // the row after the one playing, the first after the last
  void playPrevious();    // the row before the one playing, the last before the first
  // With nothing loaded, Play (a key or the desktop's) starts the playlist as Enter in it would:
  // true when it did, false when a file is loaded and Play is to act on it.
  bool startPlaylistIfNothingLoaded();
  // Appends each path that is a readable MP3 file and plays the first of them; each other path is
  // reported in the player's status line and skipped. Returns how many were added.
  int openFiles(const std::vector<std::string>& paths);
  // Appends files already checked and plays the first of them; problems (each "Cannot open NAME:
  // why") are summed up in the status line, or else how many files (notAdded, and those the
  // playlist had no room for) were left out because it is full. Returns how many were added.
  // The first row added plays: always (a file opened from outside), or only when nothing plays (a drop).
  enum class FirstRow { Plays, PlaysIfIdle };
  int addFiles(const std::vector<std::string>& playable, const std::vector<std::string>& problems, int notAdded = 0,
               FirstRow first = FirstRow::Plays);
  // Files, lists and folders from outside (file: URLs or absolute paths): checked off this thread,
  // then added as one batch by addFiles; what cannot be taken is named in the status line.
  void openOutside(const QStringList& urisOrPaths, FirstRow first = FirstRow::Plays);
  int outsidePending() const;  // batches from outside not taken in yet
  bool stopOutside();          // Esc: folders and lists from outside stop where they are, keeping what they found
  MediaPlayer& player() { return collaborators_.M1; }  // M1
  void togglePlayPause();                              // pause while playing, else play
  // A message in the player's status line, until the player's own status changes.
  void showStatus(const QString& text);

  // Shows the playlist columns again after they were changed directly.
  void refreshPlaylist();

  bool scanning() const { return scan_ != nullptr; }  // a walk is running
  int listingsPending() const;                        // folders being listed for "Add to Playlist"
  const SearchBoxState& Combo1State() const;          // the search box's rows, row and text
  void cancelScan();                                  // the walk stops, keeping what it found
  // The drive root that the drive box shows.
  std::string currentDriveRoot() const;

 signals:
  void scanFinished();   // a walk's finish step is done: catalogue built, search box filled
  void playerChanged();  // the playback status, the file or its length may have changed

 protected:
  void closeEvent(QCloseEvent* event) override;                // stops the walk, the timer, the player
  void mouseMoveEvent(QMouseEvent* event) override;            // off the pictures: no borders
  bool eventFilter(QObject* watched, QEvent* event) override;  // the playlist's keys, Frame1's mouse
  // Files dropped anywhere on the window (form1_outside.cpp); a control that takes drops of its
  // own (the search box's text) passes on those of files through takeFileDrop.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool takeFileDrop(QEvent* event);
  void watchDropsOnControls();

 private:
  // The controls, one area of the window each (places in form1_layout.h).
  void buildControls();             // all of them, in the order they stack
  void buildDriveRow();             // Label9, Drive1, Command4, Command5
  void buildSearchBox();            // Label1, Combo1, Image1
  void buildPlaylist();             // Pla, Label5, Command2, List9, Timer1
  void buildPlayer();               // M1's display, Frame1 and its pictures
  void buildFolderAndPathLabels();  // Label3, Label6, Label2
  void buildScanPanel();            // the walk's progress and Cancel
  void buildKeyboardAccess();       // tab order, buddies, accessible names

  void startScan(std::string mode);                             // mode becomes SearchMode: "file" or "dir"
  bool scanningFiles() const { return addsFiles(SearchMode); }  // "Add Files" rather than "Add Folders"
  void finishScan();                               // takes the scan lists and builds SearchMode's catalogue
  void FinishFileScan();                           // "There is no Mp3 Files in this Drive." when none
  void FinishFolderScan();                         // likewise for "Add Folders"
  void finishCounter(QString& counter);            // the two finish steps' common part
  void setScanning(bool on);                       // the buttons off and the progress shown while walking
  void fillDriveBox(const std::string& keepRoot);  // shows drives_, staying on keepRoot if offered
  void drivesChanged();                            // a volume was mounted or unmounted
  void showProgress();                             // progressTimer_'s tick
  void addRoutine();                               // "Add to Playlist", Enter or a double-click in Combo1
  void addFolderRoutine();                         // its folder branch
  void track();                                    // Label6 follows what is typed in Combo1
  void showMessage(std::string_view text);         // a modal message box
  void showSearchCaption(const QString& text);     // Label1
  void showElapsed(const QString& text);           // Label5
  void showFolder(const QString& text);            // Label6
  void showPlaylistRow(int row);                   // selects and shows a row in the view
  void clearPictureBorders();                      // Image2, Image3, Image6
  // Label2, Label6 and the playlist's selection, for the row the transport started.
  void showStartedRow(const std::optional<StartedRow>& started);

  Collaborators collaborators_;  // as given; each outlives the window
  CatalogueLists lists_;         // every hidden list behind the search box
  PlaylistColumns playlist_;     // List9, Path1, Dirpath
  // What Enter, a file's end and the transport's commands do to the playlist, M1 and PlayingIndex.
  Transport transport_{playlist_, collaborators_.M1, PlayingIndex};
  std::vector<Drive> drives_;             // what the drive box offers, in its order; listed again on a change
  int driveIndex_ = -1;                   // the drive dirList is on
  std::unique_ptr<ScanJob> scan_;         // the running walk; null when none
  OutsideCalls* listings_ = nullptr;      // "Add to Playlist" lists its folders here, off this thread
  OutsideFileOpener* outside_ = nullptr;  // files from outside are checked here, off this thread
  Subscription statusSubscription_;       // the player's status, passed on as playerChanged
  std::string shownTime_;                 // what Label5 shows, so a timer tick can skip an unchanged text
  static constexpr long long kNoTimeKey = std::numeric_limits<long long>::min() + 1;  // no position gives it
  long long shownTimeKey_ = kNoTimeKey;  // timeTextKey of the position shownTime_ was made from
  LookPace timePace_;                    // when TimeFor looks at the position next

  // Controls, by their names in the window design.
  QLabel* Label9 = nullptr;               // "Mp3 Drive:"
  DriveBox* Drive1 = nullptr;             // the drive box
  QPushButton* Command4 = nullptr;        // "Add Files"
  QPushButton* Command5 = nullptr;        // "Add Folders"
  QLabel* Label1 = nullptr;               // "Filename:" or "Folder:", after the last scan's kind
  SearchBox* Combo1 = nullptr;            // the search box: an edit over the catalogue's names
  QLabel* Image1 = nullptr;               // the banner picture
  QLabel* Pla = nullptr;                  // "PlayList"
  QLabel* Label5 = nullptr;               // the elapsed time of the file playing
  QPushButton* Command2 = nullptr;        // "Add to Playlist"
  QListView* List9View = nullptr;         // objectName "List9"; its rows are playlist().List9
  StringListModel* List9Model = nullptr;  // shows playlist().List9 without copying it
  MediaDisplay* M1Display = nullptr;      // objectName "M1": the player's own display
  QGroupBox* Frame1 = nullptr;            // "Operations", around the transport pictures
  PictureButton* Image2 = nullptr;        // play
  PictureButton* Image3 = nullptr;        // pause
  PictureButton* Image6 = nullptr;        // stop
  QLabel* Label3 = nullptr;               // "Folder:"
  QLabel* Label6 = nullptr;               // the folder label, in red: of the tracked name or the row playing
  QLabel* Label2 = nullptr;               // the full path of the file playing
  FrameTimer* Timer1 = nullptr;           // runs TimeFor while a file is open

  // Shown over the search box while a walk runs.
  QWidget* scanPanel_ = nullptr;
  QLabel* scanText_ = nullptr;           // files found so far and the folder being read
  QPushButton* cancelButton_ = nullptr;  // Cancel; Escape does the same
  QTimer* progressTimer_ = nullptr;      // refreshes scanText_ ten times a second
};

}  // namespace ravnel
