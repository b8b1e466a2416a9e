// Files from outside the window (the command line, a second start, the desktop, a drop) taken
// into the playlist.
#include "app/form1.h"

#include "platform/audio/mp3_file_check.h"
#include "platform/qt/outside_files.h"
#include "playlist/add_routine.h"
#include "playlist/cannot_open.h"
#include "text/file_url.h"
#include "text/paths.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace ravnel {
namespace {

// The lines of a text/uri-list (RFC 2483: CRLF between lines, "#" lines are comments), each kept
// as bytes escaped to ASCII, so that a name that is not UTF-8 survives the trip to the batch.
QStringList uriListLines(const QByteArray& list) {
  QStringList uris;
  for (QByteArray line : list.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    uris << QString::fromLatin1(escapedNonAscii(std::string_view(line.constData(), line.size())));
  }
  return uris;
}

// What a drag carries that the window may take: file: URLs (files, lists or folders, which only the
// disk can tell apart, and the window never asks it), and whatever else came with them, to be
// named in the status line. Nothing when no file on this computer is among them.
QStringList droppedUris(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  const QByteArray list = data->data(QStringLiteral("text/uri-list"));
  QStringList uris;
  if (!list.isEmpty()) {
    uris = uriListLines(list);
  } else {
    for (const QUrl& url : data->urls()) uris << QString::fromLatin1(url.toEncoded());
  }
  const bool anyFile = std::any_of(uris.begin(), uris.end(), [](const QString& uri) {
    return uri.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
  });
  return anyFile ? uris : QStringList{};
}

// As droppedUris, without making the list: asked on every move of a drag.
bool holdsAFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return false;
  const QByteArray list = data->data(QStringLiteral("text/uri-list")).toLower();
  if (list.isEmpty()) return !droppedUris(data).isEmpty();
  return list.startsWith("file:") || list.contains("\nfile:");
}

}  // namespace

int Form1::openFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> playable;
  std::string lastProblem;  // each one skipped replaces the one before
  for (const std::string& path : paths) {
    if (const std::optional<std::string> problem = whyNotAnMp3File(path))
      lastProblem = cannotOpen(lastComponent(path), *problem);
    else
      playable.push_back(path);
  }
  return addFiles(playable, lastProblem.empty() ? std::vector<std::string>{} : std::vector<std::string>{lastProblem});
}

int Form1::addFiles(const std::vector<std::string>& playable, const std::vector<std::string>& problems, int notAdded,
                    FirstRow firstRow) {
  const int first = playlist_.count();
  for (const std::string& path : playable)
    if (!playlist_.append(lastComponent(path), path, parentFolder(path))) break;
  const int added = playlist_.count() - first;
  notAdded += static_cast<int>(playable.size()) - added;
  refreshPlaylist();
  const bool idle = collaborators_.M1.playState() == MediaPlayer::PlayState::Stopped;
  if (added > 0 && (firstRow == FirstRow::Plays || idle)) playRow(first);
  // Said once the first of them plays: the message is about this batch and stays up over its files,
  // while another file started later replaces it. A full playlist is the bigger news.
  if (notAdded > 0)
    showStatus(QString::fromStdString(notAddedMessage(notAdded)));
  else if (!problems.empty())
    showStatus(QString::fromStdString(problemSummary(problems)));
  return added;
}

void Form1::openOutside(const QStringList& urisOrPaths, FirstRow first) {
  if (!outside_)
    outside_ = new OutsideFileOpener(
        [this](const OutsideFiles& files) { addFiles(files.playable, files.problems, files.notAdded); },
        [this](const std::string& message) { showStatus(QString::fromStdString(message)); }, this);
  outside_->open(urisOrPaths, static_cast<std::size_t>(playlist_.room()), [this, first](const OutsideFiles& files) {
    addFiles(files.playable, files.problems, files.notAdded, first);
  });
}

int Form1::outsidePending() const { return outside_ ? outside_->pending() : 0; }

bool Form1::stopOutside() { return outside_ && outside_->stopAll(); }

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  if (holdsAFile(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();  // the cursor says no: nothing on this computer to take
}

void Form1::dragMoveEvent(QDragMoveEvent* event) {
  if (holdsAFile(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void Form1::dropEvent(QDropEvent* event) {
  const QStringList uris = droppedUris(event->mimeData());
  if (uris.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // Checked on the batch's thread, as the same names from the command line are; dropped on a
  // window that plays, they only join the playlist.
  openOutside(uris, FirstRow::PlaysIfIdle);
}

bool Form1::takeFileDrop(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!holdsAFile(drop->mimeData())) return false;  // text and the like: the control's own
      if (event->type() == QEvent::Drop)
        dropEvent(drop);
      else
        drop->acceptProposedAction();
      return true;
    }
    default:
      return false;
  }
}

void Form1::watchDropsOnControls() {
  setAcceptDrops(true);
  for (QWidget* control : findChildren<QWidget*>())
    if (control->acceptDrops()) control->installEventFilter(this);
}

}  // namespace ravnel
