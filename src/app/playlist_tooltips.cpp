#include "app/playlist_tooltips.h"

#include "app/form1.h"
#include "platform/qt/track_tags.h"
#include "playback/time_for.h"
#include "text/outside_text.h"

#include <QHelpEvent>
#include <QListView>
#include <QToolTip>

#include <cmath>

namespace ravnel {
namespace {

// A title of thousands of characters must not make a tip wider than the screen.
constexpr qsizetype kLongestLine = 120;

// A tag field as shown: bounded, without controls, and isolated (FSI ... PDI) so that a
// right-to-left title or an override in it cannot reorder the lines and fields around it.
QString field(const std::string& text, qsizetype longest = kLongestLine) {
  const std::string shown = shownTag(text);
  QString out = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));  // bad bytes show as U+FFFD
  if (out.size() > longest) out = out.left(longest - 1) + QChar(0x2026);
  return QChar(0x2068) + out + QChar(0x2069);
}

QString artistsLine(const std::vector<std::string>& artists) {
  QString line;
  for (const std::string& artist : artists) {
    const qsizetype room = kLongestLine - line.size();
    if (room < 4) {
      line += QChar(0x2026);
      break;
    }
    if (!line.isEmpty()) line += QStringLiteral(", ");
    line += field(artist, room - 2);
  }
  return line;
}

}  // namespace

QString toolTipText(const std::string& path, const Mp3Tags* tags) {
  QStringList lines;
  if (tags) {
    if (!tags->title.empty()) lines << field(tags->title);
    if (!tags->artists.empty()) lines << artistsLine(tags->artists);
    if (!tags->album.empty()) lines << field(tags->album);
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
