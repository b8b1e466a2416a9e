#pragma once
// The player's one-line status. A message too long for the line is shortened so that its start
// and its reason still read: the file name goes first, cut in the middle. Tool tip and accessible
// name carry the whole text.
#include <QFontMetrics>
#include <QLabel>
#include <QString>

namespace ravnel {

// `text` made to fit `width` pixels. `name` is the part to shorten first (a file name or address
// inside the text); when empty, the name is taken to run from the third word of a "Cannot open
// NAME: reason" message up to its ": ".
QString fitStatusText(const QString& text, const QString& name, const QFontMetrics& metrics, int width);

class StatusLine : public QLabel {
  Q_OBJECT
 public:
  explicit StatusLine(QWidget* parent = nullptr);

  void setStatus(const QString& text, const QString& name = {});
  const QString& status() const { return status_; }
  // Whether the whole text is wider than `width` in this line's font.
  bool needsMoreThan(int width) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  QString status_;
  QString name_;
};

}  // namespace ravnel
