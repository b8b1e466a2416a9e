// The walk inside the window on real temporary drives: more MP3 files than a list holds, names the
// catalogue's own tags and line breaks could confuse, and the window closed while a walk or
// playback runs.
#include "text/letter_case.h"
#include "engine_form_fixture.h"
#include "playlist/add_routine.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <thread>

namespace ravnel::testing {
namespace {

using Rows = std::vector<std::string>;

// Runs walks over real temporary folders and checks the catalogue and the playlist against what
// was put on disk. Command4 fills the catalogue with files and Command5 with folders; a case waits
// for the walk to end, picks rows by typing or by double click, and reads the paths that reach the
// playlist. Adding a folder lists it again, so waitForListings has to come before its rows are
// counted. The last cases play a file at a very deep path, and close the window while a walk or a
// song still runs, counting threads before and after.
class ScanFaults : public FormTest {
 protected:
  void emptyFiles(const std::string& folder, int count) {
    fs::create_directories(folder);
    char name[32];
    // Each descriptor is closed at once, so 20,000 files do not use up the process's limit.
    for (int i = 0; i < count; ++i) {
      std::snprintf(name, sizeof name, "/track%05d.mp3", i);
      const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
  }
  void scanAndWait(const char* button) {
    QTest::mouseClick(control(button), Qt::LeftButton);
    // Relies on the click having set scanning() before it returns; otherwise the wait would end
    // before the walk began.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->scanning(); }, 120000));
  }
  void type(const std::string& text) {
    auto* edit = control<QLineEdit>("Combo1Edit");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromStdString(text));
  }
  void enter() { QTest::keyClick(control<QLineEdit>("Combo1Edit"), Qt::Key_Return); }
  void doubleClickSearchRow(int row) {
    auto* view = control<QListView>("Combo1List");
    const QModelIndex index = view->model()->index(row, 0);
    // visualRect gives a place in the viewport, so a row out of view must be scrolled in before it
    // can be clicked.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  }
};

TEST_F(ScanFaults, FortyThousandFilesFillTheListsAndTheCatalogueStillWorks) {
  emptyFiles(drive + "/one", 20000);
  emptyFiles(drive + "/two", 20000);
  Form1& window = open();

  scanAndWait("Command4");
  EXPECT_EQ(messages.texts, (Rows{"You've filled the list box. Abandoning search..."}));
  EXPECT_EQ(window.lists().List12.count(), StringList::kMaxRows);
  EXPECT_EQ(window.lists().List1.count(), StringList::kMaxRows);
  EXPECT_EQ(window.lists().List6.count(), StringList::kMaxRows);
  EXPECT_EQ(window.Combo1State().rows.count(), StringList::kMaxRows);
  EXPECT_EQ(control<QListView>("Combo1List")->model()->rowCount(), StringList::kMaxRows);
  EXPECT_TRUE(control("Command2")->isEnabled());
  // "two" is walked first and fits whole; "one" fills the rest, up to track12766.
  const std::pair<const char*, std::string> wanted[] = {{"track19999.mp3", drive + "/two/track19999.mp3"},
                                                        {"track12767.mp3", drive + "/two/track12767.mp3"},
                                                        {"TRACK00000.MP3", drive + "/two/track00000.mp3"}};
  // With the 20,000 rows of "two" first, 12,767 of "one" make 32,767 in all. So track19999 and
  // track12767 have one row each, while track00000 has two, of which the first must win. The
  // capitals also show that the search ignores case.
  for (const auto& [name, path] : wanted) {
    type(name);
    const int current = window.Combo1State().rows.currentRow();
    ASSERT_NE(current, StringList::kNoRow) << name;
    EXPECT_EQ(window.Combo1State().rows.at(current), lowerCase(name));
    enter();
    ASSERT_FALSE(window.playlist().Path1.empty());
    EXPECT_EQ(window.playlist().Path1.at(window.playlist().Path1.count() - 1), path);
  }
  EXPECT_EQ(window.playlist().List9.count(), 3);
  // Neither folder holds this name, so Enter must give the message and add nothing; the count of 3
  // + 20000 below would show an extra row.
  type("track99999.mp3");
  enter();
  EXPECT_EQ(messages.texts.back(), kNotInListMessage);

  // The folder catalogue from the same drive: two folders, each added whole as it is now.
  messages.texts.clear();
  scanAndWait("Command5");
  EXPECT_EQ(messages.texts, (Rows{"You've filled the list box. Abandoning search..."}));
  EXPECT_EQ(window.Combo1State().rows.rows(), (Rows{"one", "two"}));
  type("one");
  enter();
  waitForListings();
  // The three rows added by name stay in front, so the folder's first file is row 3.
  EXPECT_EQ(window.playlist().List9.count(), 3 + 20000);
  EXPECT_EQ(window.playlist().Path1.at(3), drive + "/one/track00000.mp3");
  EXPECT_EQ(window.playlist().Dirpath.count(), window.playlist().List9.count());
}

TEST_F(ScanFaults, NamesLikeTheTagsOrWithLineBreaksOrNotUtf8OpenTheRightFile) {
  // The last byte of "caf\xe9" and the "\xff\xfe" in a file name are not valid UTF-8, so a path
  // that passed through a text conversion could come back changed and miss its file.
  const Rows folders = {"----", "??????????", "two\nlines", "caf\xe9", "a----1", "b??????????2"};
  const Rows names = {"----.mp3",        "??????????.mp3", "line\nbreak.mp3",
                      "bad\xff\xfe.mp3", "x----3.mp3",     "y??????????4.mp3"};
  std::set<std::string> created;
  for (std::size_t f = 0; f < folders.size(); ++f) {
    for (std::size_t n = 0; n < names.size(); ++n) {
      // Each file name once on the drive, so each row of the file catalogue is one file.
      const std::string name = std::to_string(f) + names[n];
      file(folders[f] + "/" + name);
      created.insert(drive + "/" + folders[f] + "/" + name);
    }
  }
  Form1& window = open();
  scanAndWait("Command4");
  ASSERT_EQ(window.Combo1State().rows.count(), static_cast<int>(created.size()));
  for (int row = 0; row < window.Combo1State().rows.count(); ++row) doubleClickSearchRow(row);
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
  EXPECT_EQ(std::set<std::string>(window.playlist().Path1.rows().begin(), window.playlist().Path1.rows().end()),
            created);
  for (int r = 0; r < window.playlist().List9.count(); ++r) {
    // The three lists must stay in step: for a Path1 of /d/a/X.mp3, Dirpath holds /d/a and List9
    // holds x.mp3.
    EXPECT_EQ(joinPath(window.playlist().Dirpath.at(r), lastComponent(window.playlist().Path1.at(r))),
              window.playlist().Path1.at(r));
    EXPECT_EQ(window.playlist().List9.at(r), lowerCase(lastComponent(window.playlist().Path1.at(r))));
  }

  scanAndWait("Command5");
  ASSERT_EQ(window.Combo1State().rows.count(), static_cast<int>(folders.size()));
  const int before = window.playlist().List9.count();
  for (int row = 0; row < static_cast<int>(folders.size()); ++row) doubleClickSearchRow(row);
  waitForListings();
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
  // A set hides duplicates, so the count is checked as well: six folders of six files are 36.
  ASSERT_EQ(window.playlist().List9.count() - before, static_cast<int>(created.size()));
  EXPECT_EQ(
      std::set<std::string>(window.playlist().Path1.rows().begin() + before, window.playlist().Path1.rows().end()),
      created);
}

class DeepPathFaults : public EngineFormTest {};

TEST_F(DeepPathFaults, FileAtAFourThousandCharacterPathIsFoundAddedAndPlayed) {
  // Each turn adds 121 characters, so the folder ends between 3,900 and 4,020 and the file's path
  // at no more than 4,029, within Linux's limit of 4,096. Each name of 120 stays under the usual
  // 255.
  std::string folder = drive;
  while (folder.size() < 3900) folder += "/" + std::string(120, 'f');
  fs::create_directories(folder);
  const std::string path = folder + "/deep.mp3";
  ASSERT_GT(path.size(), 3900u);
  fs::copy_file(fixture("tone-440-stereo-44k-cbr.mp3"), path);
  openWithEngine();
  QTest::mouseClick(control("Command4"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([this] { return !form->scanning(); }));
  ASSERT_EQ(form->Combo1State().rows.rows(), (Rows{"deep.mp3"}));
  QTest::keyClicks(control<QLineEdit>("Combo1Edit"), "deep.mp3");
  QTest::keyClick(control<QLineEdit>("Combo1Edit"), Qt::Key_Return);
  ASSERT_EQ(form->playlist().Path1.rows(), (Rows{path}));
  EXPECT_EQ(form->playlist().Dirpath.rows(), (Rows{folder}));
  enterOn(0);
  ASSERT_TRUE(waitFor([&] { return engine->currentPosition() > 0.1; })) << engine->statusText();
  EXPECT_EQ(engine->fileName(), path);
  EXPECT_EQ(control<QLabel>("Label6")->text(), QString(120, 'F'));
}

// Slows every directory read, so a walk over a small tree is still running when the window closes.
class SlowReader : public DirectoryReader {
 public:
  explicit SlowReader(std::string root) : disk_(std::move(root)) {}
  ReadResult read(const std::string& path) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return disk_.read(path);
  }

 private:
  DiskDirectoryReader disk_;
};

class CloseFaults : public EngineFormTest {};

struct CloseCase {
  const char* what;
  bool walking;
  bool playing;
};

TEST_F(CloseFaults, ClosingTheWindowMidWalkOrMidPlaybackEndsEverything) {
  for (const CloseCase c : {CloseCase{"during a walk", true, false}, CloseCase{"during playback", false, true},
                            CloseCase{"during both", true, true}}) {
    SCOPED_TRACE(c.what);
    // The framework has already run SetUp, so each turn first undoes the last one; the threads are
    // then counted before this turn's window and player exist.
    TearDown();
    const int threadsBefore = threadCount();
    SetUp();
    // At 5 ms a read, 2,000 folders read one after another take at least 10 s, which leaves time
    // to close in the middle.
    for (int i = 0; i < 2000; ++i) file("d" + std::to_string(i) + "/t.mp3");
    readerFactory = [](const std::string& root) { return std::make_unique<SlowReader>(root); };
    const std::string song = copyFixture("steps-300-600-900.mp3", "song.mp3");
    openWithEngine();
    if (c.playing) {
      addRow(song);
      form->refreshPlaylist();
      enterOn(0);
      ASSERT_TRUE(waitFor([&] { return engine->currentPosition() > 0.1; })) << engine->statusText();
    }
    if (c.walking) {
      QTest::mouseClick(control("Command4"), Qt::LeftButton);
      // A long folder is shortened in the middle; its tail, below the drive, stays whole.
      const QString belowDrive = "/" + QString::fromStdString(lastComponent(drive)) + "/d";
      // A folder such as d17 in the text shows that the walk is under way, so the close falls
      // inside it and not before it.
      ASSERT_TRUE(waitFor([&] {
        const QString text = control<QLabel>("ScanProgressText")->text();
        return text.contains("Reading ") && text.contains(belowDrive);
      }));
      ASSERT_TRUE(form->scanning());
    }
    {
      // Covers the close and the three resets: it disarms at the end of this block, and if they
      // hold the thread for 60 s the process aborts with this message.
      Watchdog watchdog(std::string("closing the window ") + c.what);
      EXPECT_TRUE(form->close());
      // Read right after close, with no wait: the window must have stopped scanning by the time
      // close returns.
      EXPECT_FALSE(form->scanning());
      EXPECT_NE(engine->playState(), MediaPlayer::PlayState::Playing);
      // What the program does next: the window goes, then the player behind it.
      form.reset();
      hooked.reset();
      engine.reset();
    }
    // Helpers that nothing joins (a file's reader, the output's closer) end on their own once
    // their last call returns: soon after, not at the moment the player goes.
    EXPECT_TRUE(waitFor([&] { return threadCount() == threadsBefore; }, 10000))
        << "every thread the walk and the player started has ended: " << threadCount() << " left of " << threadsBefore;
  }
}

}  // namespace
}  // namespace ravnel::testing
