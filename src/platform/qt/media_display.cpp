#include "platform/qt/media_display.h"

#include "platform/qt/seek_bar.h"
#include "platform/qt/status_line.h"
#include "playback/time_for.h"
#include "text/paths.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ravnel {
namespace {

// The width of the status line beside the seek bar: room for "Playing", "Paused", "Stopped".
constexpr int kStatusWidth = 72;

// The last part of a path, as the player names a file in its messages.
QString fileNameOf(const std::string& path) { return QString::fromStdString(lastComponent(path)); }

// A time in seconds as the seek bar's milliseconds. Converted in floating point and clamped first:
// a lying header can claim years, past what an int holds (it holds 24 days).
int barMilliseconds(double seconds) {
  const double milliseconds = std::isfinite(seconds) ? seconds * 1000.0 : 0.0;
  return static_cast<int>(std::lround(std::clamp(milliseconds, 0.0, static_cast<double>(INT_MAX))));
}

QString stateText(MediaPlayer::PlayState state) {
  const std::string_view name = playStateName(state);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

MediaDisplay::MediaDisplay(MediaPlayer& player, QWidget* parent)
    : QWidget(parent),
      player_(player),
      seekBar_(new SeekBar(this)),
      volume_(new QSlider(Qt::Horizontal, this)),
      status_(new StatusLine(this)),
      time_(new QLabel(this)),
      timer_(new QTimer(this)),
      messageTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("M1"));
  seekBar_->setObjectName(QStringLiteral("seekBar"));
  volume_->setObjectName(QStringLiteral("volume"));
  status_->setObjectName(QStringLiteral("status"));
  time_->setObjectName(QStringLiteral("time"));
  seekBar_->setAccessibleName(tr("Position"));
  volume_->setAccessibleName(tr("Volume"));

  QFont small = font();
  small.setPointSizeF(8);
  status_->setFont(small);
  time_->setFont(small);
  seekBar_->setFixedHeight(14);
  seekBar_->setFocusPolicy(Qt::TabFocus);
  volume_->setRange(0, 100);
  volume_->setFocusPolicy(Qt::TabFocus);
  time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // One line along the top: the window's "Operations" frame covers the rest of this area.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 0);
  layout->setSpacing(6);
  layout->setAlignment(Qt::AlignTop);
  status_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  status_->setFixedWidth(kStatusWidth);
  layout->addWidget(status_);
  layout->addWidget(seekBar_, 1);
  layout->addWidget(time_);
  volume_->setFixedWidth(52);
  layout->addWidget(volume_);

  // Dragging moves only the bar; the player seeks when the bar is let go. Keys and clicks seek
  // at once.
  connect(seekBar_, &QSlider::valueChanged, this, [this](int value) {
    if (!seekBar_->isSliderDown()) seekTo(value);
  });
  connect(seekBar_, &QSlider::sliderReleased, this, [this] { seekTo(seekBar_->value()); });
  connect(seekBar_, &QSlider::sliderMoved, this, [this](int value) {
    time_->setText(QString::fromStdString(clockText(value / 1000.0) + " / " + clockText(player_.duration())));
  });
  connect(volume_, &QSlider::valueChanged, this, [this](int value) { player_.setVolume(value / 100.0); });

  messageTimer_->setObjectName(QStringLiteral("messageTimer"));
  messageTimer_->setSingleShot(true);
  messageTimer_->setInterval(6000);
  connect(messageTimer_, &QTimer::timeout, this, [this] {
    message_.clear();
    refresh();
  });
  // Refreshed when the time or the bar's handle can change, at most once a display frame.
  timer_->setObjectName(QStringLiteral("refreshTimer"));
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &MediaDisplay::refresh);
  statusSubscription_ = player_.subscribeStatus([this] { refresh(); });
  refresh();
}

MediaDisplay::~MediaDisplay() = default;

void MediaDisplay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refresh();
}

void MediaDisplay::widenStatus(bool wide) {
  // A message longer than the status's place takes the seek bar's too while it shows; it comes
  // while nothing plays, or for a few seconds only.
  if (wide == seekBar_->isHidden()) return;
  auto* line = static_cast<QHBoxLayout*>(layout());
  seekBar_->setVisible(!wide);
  // Wide, the line takes what the others leave and its text is cut to that; it never asks for more.
  status_->setSizePolicy(wide ? QSizePolicy::Ignored : QSizePolicy::Fixed, QSizePolicy::Preferred);
  if (wide) {
    status_->setMinimumWidth(kStatusWidth);
    status_->setMaximumWidth(QWIDGETSIZE_MAX);
  } else {
    status_->setFixedWidth(kStatusWidth);
  }
  line->setStretchFactor(status_, wide ? 1 : 0);
  line->activate();  // the line is fitted to its new width at once
}

void MediaDisplay::seekTo(int milliseconds) {
  if (player_.fileName().empty()) return;
  player_.setCurrentPosition(milliseconds / 1000.0);
  refresh();
}

void MediaDisplay::showMessage(const QString& text) {
  message_ = text;
  playerAtMessage_ = playerNow();
  messageTimer_->start();
  refresh();
}

MediaDisplay::PlayerNow MediaDisplay::playerNow() const { return {player_.fileName(), player_.statusText()}; }

void MediaDisplay::refresh() {
  const double length = player_.duration();
  const double position = player_.currentPosition();
  if (!seekBar_->isSliderDown()) {
    const QSignalBlocker quiet(seekBar_);
    seekBar_->setRange(0, barMilliseconds(length));
    seekBar_->setValue(barMilliseconds(std::min(position, length)));
    time_->setText(player_.fileName().empty()
                       ? QString()
                       : QString::fromStdString(clockText(position) + " / " + clockText(length)));
  }
  seekBar_->setEnabled(length > 0);
  {
    const QSignalBlocker quiet(volume_);
    volume_->setValue(static_cast<int>(std::lround(player_.volume() * 100)));
  }
  const std::string text = player_.statusText();
  // A newer state replaces the message: another file, or a problem the player reports itself.
  if (!message_.isEmpty() && playerNow() != playerAtMessage_) message_.clear();
  const QString status = !message_.isEmpty() ? message_
                         : text.empty()      ? stateText(player_.playState())
                                             : QString::fromStdString(text);
  // The player names its file in its own messages; that name gives way first when the line is short.
  status_->setStatus(status, message_.isEmpty() && !text.empty() ? fileNameOf(player_.fileName()) : QString());
  widenStatus(status_->needsMoreThan(kStatusWidth));
  // Bar and time move with the position; the next look is when either can have changed.
  std::optional<double> untilChange = secondsUntilClockTextChanges(position);
  if (const std::optional<int> bar = seekBar_->untilHandleMoves())
    untilChange = std::min(untilChange.value_or(*bar / 1000.0), *bar / 1000.0);
  const bool playing = player_.playState() == MediaPlayer::PlayState::Playing;
  if (const std::optional<int> wait = pace_.after(position, playing, untilChange))
    timer_->start(std::max(*wait, LookPace::kFrameMilliseconds));
  else
    timer_->stop();
}

}  // namespace ravnel
