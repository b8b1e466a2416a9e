#include "app/playlist_tooltips.h"

#include "app/form1.h"
#include "platform/qt/track_tags.h"
#include "playback/time_for.h"

#include <QHelpEvent>
#include <QListView>
#include <QToolTip>

#include <cmath>

namespace ravnel {
namespace {

// A title of thousands of characters must not make a tip wider than the screen.
constexpr qsizetype kLongestLine = 120;

QString line(const std::string& text) {
  QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));  // bad bytes show as U+FFFD
  if (out.size() > kLongestLine) out = out.left(kLongestLine - 1) + QChar(0x2026);
  return out;
}

}  // namespace

QString toolTipText(const std::string& path, const Mp3Tags* tags) {
  QStringList lines;
  if (tags) {
    if (!tags->title.empty()) lines << line(tags->title);
    if (!tags->artists.empty()) {
      std::string artists;
      for (const std::string& artist : tags->artists) artists += (artists.empty() ? "" : ", ") + artist;
      lines << line(artists);
    }
    if (!tags->album.empty()) lines << line(tags->album);
    if (tags->lengthSeconds > 0) lines << QString::fromStdString(clockText(tags->lengthSeconds));
  }
  lines << QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
  // As plain text: a title like "<b>x</b>" is shown as written, not as markup.
  return QStringLiteral("<p style='white-space:pre'>") +
         lines.join(QLatin1Char('\n')).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
         QStringLiteral("</p>");
}

PlaylistToolTips::PlaylistToolTips(Form1& window, TrackTags& tags)
    : QObject(&window), window_(window), tags_(tags), view_(window.findChild<QListView*>(QStringLiteral("List9"))) {
  if (view_) view_->viewport()->installEventFilter(this);
  connect(&tags_, &TrackTags::ready, this, [this](const QString& path) {
    if (path.toStdString() != waitingFor_ || !view_ || !view_->underMouse()) return;
    show(waitingFor_, waitingAt_);
  });
}

bool PlaylistToolTips::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip || !view_ || watched != view_->viewport())
    return QObject::eventFilter(watched, event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = view_->indexAt(help->pos());
  const StringList& paths = window_.playlist().Path1;
  if (!index.isValid() || index.row() >= paths.count()) {
    QToolTip::hideText();
    waitingFor_.clear();
    return true;
  }
  show(std::string(paths.at(index.row())), help->globalPos());
  return true;
}

void PlaylistToolTips::show(const std::string& path, QPoint where) {
  const Mp3Tags* tags = tags_.find(path);
  waitingFor_ = tags_.known(path) ? std::string() : path;
  waitingAt_ = where;
  QToolTip::showText(where, toolTipText(path, tags), view_);
}

}  // namespace ravnel
