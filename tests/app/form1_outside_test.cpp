// Files, lists and folders from outside: dropped on the window, one batch, as the same names on the
// command line, checked off the window's thread; what cannot be taken is named in the status line.
#include "app/form_fixture.h"
#include "app/window_media_controls.h"
#include "platform/qt/outside_files.h"
#include "text/file_url.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>

namespace ravnel::testing {
namespace {

class FilesFromOutside : public FormTest {
 protected:
  std::string song(const std::string& relative) {
    const fs::path path = fs::path(drive) / relative;
    fs::create_directories(path.parent_path());
    fs::copy_file(std::string(RAVNEL_FIXTURES) + "/tone-440-stereo-44k-cbr.mp3", path);
    return path.string();
  }
  // A drag as a file manager offers it: a text/uri-list (and the names as text, which the search
  // box would take for itself).
  static std::unique_ptr<QMimeData> dragOf(const std::vector<std::string>& uris) {
    auto data = std::make_unique<QMimeData>();
    QByteArray list, text;
    for (const std::string& uri : uris) {
      list += QByteArray::fromStdString(uri) + "\r\n";
      text += QByteArray::fromStdString(uri) + "\n";
    }
    data->setData(QStringLiteral("text/uri-list"), list);
    data->setText(QString::fromUtf8(text));
    return data;
  }
  // The control a drop at `at` (in the window) reaches, as Qt chooses it: the one under the
  // pointer, or its nearest parent, that takes drops.
  QWidget* dropTargetAt(QPoint at) {
    QWidget* target = form->childAt(at);
    if (!target) target = form.get();
    while (target && !target->acceptDrops()) target = target->parentWidget();
    return target;
  }
  QPoint centreOf(const char* name) { return control(name)->mapTo(form.get(), control(name)->rect().center()); }
  // Enter and move over `at`; true when the cursor says the drop will be taken.
  bool dragOver(QPoint at, const QMimeData& data) {
    QWidget* target = dropTargetAt(at);
    if (!target) return false;
    const QPoint local = target->mapFrom(form.get(), at);
    QDragEnterEvent enter(local, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(local, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    return move.isAccepted();
  }
  void dropAt(QPoint at, const QMimeData& data) {
    ASSERT_TRUE(dragOver(at, data));
    QWidget* target = dropTargetAt(at);
    QDropEvent drop(QPointF(target->mapFrom(form.get(), at)), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->outsidePending() == 0; }, 10000));
  }
  std::string status() { return control<QLabel>("status")->toolTip().toStdString(); }
};

TEST_F(FilesFromOutside, AMixedBatchGoesInAsOneInPathOrderAndWhatCannotBeTakenIsNamed) {
  Form1& window = open();
  const std::string latin1 = song("caf\xe9.mp3");  // a name that is not UTF-8
  const std::string one = song("Album/CD1/01 One.mp3");
  const std::string two = song("Album/cd2/01 Two.mp3");
  const std::string intro = song("Album/Intro.mp3");
  song("Album/.hidden/x.mp3");
  const std::string listed = song("listed.mp3");
  std::ofstream(drive + "/mix.m3u") << "#EXTM3U\nlisted.mp3\n";
  std::ofstream(drive + "/cover.jpg") << "a picture";
  const std::unique_ptr<QMimeData> drag =
      dragOf({fileUrlFromPath(latin1), fileUrlFromPath(drive + "/Album"), fileUrlFromPath(drive + "/mix.m3u"),
              "http://example.com/stream.mp3", fileUrlFromPath(drive + "/cover.jpg")});

  dropAt(centreOf("List9"), *drag);
  EXPECT_EQ(window.playlist().Path1.rows(), (std::vector<std::string>{latin1, one, two, intro, listed}));
  EXPECT_EQ(window.playlist().List9.rows(),
            (std::vector<std::string>{"caf\xe9.mp3", "01 One.mp3", "01 Two.mp3", "Intro.mp3", "listed.mp3"}));
  // The row keeps its bytes and reads as the Latin-1 they are, not as a replacement mark.
  EXPECT_EQ(control<QListView>("List9")->model()->index(0, 0).data().toString(), QStringLiteral("caf\u00e9.mp3"));
  EXPECT_EQ(player.fileName(), latin1);  // nothing played: the first of them plays
  EXPECT_TRUE(control<QLabel>("Label2")->text().endsWith(QStringLiteral("/caf\u00e9.mp3")))
      << control<QLabel>("Label2")->text().toStdString();
  EXPECT_EQ(status(),
            "Cannot open http://example.com/stream.mp3: only files on this computer can be played (and 1 more not "
            "opened)");
}

TEST_F(FilesFromOutside, FilesDroppedAnywhereJoinWhatPlaysWithoutStoppingIt) {
  Form1& window = open();
  const std::string first = song("first.mp3");
  const std::string second = song("second.mp3");
  dropAt(centreOf("Combo1Edit"), *dragOf({fileUrlFromPath(first)}));  // the search box takes text, not files
  ASSERT_EQ(player.fileName(), first);
  EXPECT_EQ(control<QLineEdit>("Combo1Edit")->text().trimmed(), QString());
  dropAt(centreOf("Label6"), *dragOf({fileUrlFromPath(second)}));
  EXPECT_EQ(window.playlist().Path1.rows(), (std::vector<std::string>{first, second}));
  EXPECT_EQ(player.fileName(), first) << "a drop on a window that plays only adds";
}

TEST_F(FilesFromOutside, TheCursorSaysNoToWhatHoldsNoFileOnThisComputer) {
  open();
  song("a.mp3");
  QMimeData text;
  text.setText(QStringLiteral("just words"));
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.com/a.mp3"))});
  QMimeData picture;
  picture.setImageData(QColor(Qt::red));
  for (const char* over : {"List9", "Drive1", "Label6"}) {
    EXPECT_FALSE(dragOver(centreOf(over), text)) << over;
    EXPECT_FALSE(dragOver(centreOf(over), web)) << over;
    EXPECT_FALSE(dragOver(centreOf(over), picture)) << over;
    EXPECT_TRUE(dragOver(centreOf(over), *dragOf({fileUrlFromPath(drive + "/a.mp3")}))) << over;
  }
}

TEST_F(FilesFromOutside, AFolderFillsThePlaylistToItsLimitAndCountsTheRest) {
  Form1& window = open();
  const std::string a = song("Many/a.mp3");
  song("Many/b.mp3");
  song("Many/c.mp3");
  for (int i = 0; i < StringList::kMaxRows - 1; ++i) window.playlist().append("x.mp3", "/x/x.mp3", "/x");
  window.refreshPlaylist();
  player.setFileName("/x/x.mp3");
  dropAt(centreOf("List9"), *dragOf({fileUrlFromPath(drive + "/Many")}));
  EXPECT_EQ(window.playlist().count(), StringList::kMaxRows);
  EXPECT_EQ(window.playlist().Path1.rows().back(), a);
  EXPECT_EQ(status(), "2 files were not added: the playlist is full");
}

TEST_F(FilesFromOutside, AFolderOnTheCommandLineOrOverOpenUriComesInPathOrder) {
  Form1& window = open();
  WindowMediaControls controls(window);
  const std::vector<std::string> album = {song("Album/CD1/02.mp3"), song("Album/CD10/01.mp3"), song("Album/cd2/01.mp3"),
                                          song("Album/Cover.mp3")};
  song("Album/.Trash/old.mp3");
  fs::create_directory_symlink(drive + "/Album/CD1", drive + "/Album/Again");   // a link is not entered
  controls.openUris({QString::fromStdString(uriForArgument("Album", drive))});  // as `ravnel-player Album` there
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->outsidePending() == 0; }, 10000));
  controls.openUri(QString::fromStdString(fileUrlFromPath(drive + "/Album")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->outsidePending() == 0; }, 10000));
  std::vector<std::string> twice = album;
  twice.insert(twice.end(), album.begin(), album.end());
  EXPECT_EQ(window.playlist().Path1.rows(), twice);
  EXPECT_EQ(player.fileName(), album.front());
}

}  // namespace
}  // namespace ravnel::testing
