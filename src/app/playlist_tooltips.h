#pragma once
// The playlist row's tool tip: the file's title, artist, album and length from its tags, and its
// path. The rows themselves stay file names.
#include <QObject>
#include <QPoint>
#include <QString>

#include <string>

class QListView;

namespace ravnel {

class Form1;
struct Mp3Tags;
class TrackTags;

// The tip's text: the tag lines that are there, then the path.
QString toolTipText(const std::string& path, const Mp3Tags* tags);

class PlaylistToolTips : public QObject {
  Q_OBJECT
 public:
  PlaylistToolTips(Form1& window, TrackTags& tags);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show(const std::string& path, QPoint where);

  Form1& window_;
  TrackTags& tags_;
  QListView* view_;
  std::string waitingFor_;  // the path whose tags the tip shown now is waiting for
  QPoint waitingAt_;
};

}  // namespace ravnel
