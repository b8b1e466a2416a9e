#include "platform/qt/status_line.h"

#include <QResizeEvent>

namespace ravnel {
namespace {

const QString kEllipsis(QChar(0x2026));

// Where the name stands in a message such as "Cannot play a.mp3: not an MP3 file"; -1 when the
// message has no such shape.
std::pair<qsizetype, qsizetype> guessName(const QString& text) {
  const qsizetype first = text.indexOf(QLatin1Char(' '));
  const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char(' '), first + 1);
  if (second < 0) return {-1, 0};
  const qsizetype end = text.indexOf(QStringLiteral(": "), second + 1);
  if (end < 0) return {-1, 0};
  return {second + 1, end - second - 1};
}

}  // namespace

QString fitStatusText(const QString& text, const QString& name, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  auto [at, length] = name.isEmpty() ? guessName(text) : std::pair{text.indexOf(name), name.size()};
  if (at >= 0 && length > 0) {
    const QString head = text.left(at);
    const QString tail = text.mid(at + length);
    const int room = width - metrics.horizontalAdvance(head) - metrics.horizontalAdvance(tail);
    if (room >= metrics.horizontalAdvance(kEllipsis)) {
      QString shortName = metrics.elidedText(text.mid(at, length), Qt::ElideMiddle, room);
      if (shortName.isEmpty()) shortName = kEllipsis;
      return head + shortName + tail;
    }
    // Not even the start and the reason fit whole: keep as much of both as the line holds.
    return metrics.elidedText(head + kEllipsis + tail, Qt::ElideMiddle, width);
  }
  return metrics.elidedText(text, Qt::ElideMiddle, width);
}

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {}

void StatusLine::setStatus(const QString& text, const QString& name) {
  if (text == status_ && name == name_) return;
  status_ = text;
  name_ = name;
  setToolTip(text);
  setAccessibleName(text);
  fit();
}

bool StatusLine::needsMoreThan(int width) const { return fontMetrics().horizontalAdvance(status_) > width; }

void StatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void StatusLine::fit() { setText(fitStatusText(status_, name_, fontMetrics(), contentsRect().width())); }

}  // namespace ravnel
