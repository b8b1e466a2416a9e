#pragma once
// The drive box: a drop-down list of drives whose entries, when the box is too narrow, give way
// in the middle so the volume name and the end of its path show. Each entry's text, tooltip and
// accessible name stay whole.
#include "drives/drives.h"

#include <QComboBox>

#include <vector>

namespace ravnel {

class DriveBox : public QComboBox {
  Q_OBJECT
 public:
  explicit DriveBox(QWidget* parent = nullptr);

  // One entry for each drive, in order; the current entry is left unset.
  void setDrives(const std::vector<Drive>& drives);
  // The current entry as the box paints it.
  QString shownText() const;
  // The room the box's own text has.
  int textRoom() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Drive> drives_;
};

}  // namespace ravnel
