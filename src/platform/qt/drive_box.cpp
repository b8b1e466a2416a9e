#include "platform/qt/drive_box.h"

#include "drives/drive_label.h"
#include "platform/qt/theme_colours.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace ravnel {

DriveBox::DriveBox(QWidget* parent) : QComboBox(parent) {
  // The list that opens may be as narrow as the box, and its entries give way as the box's do.
  view()->setTextElideMode(Qt::ElideMiddle);
  keepSelectionReadable(view());
  connect(this, &QComboBox::currentIndexChanged, this, [this] { setToolTip(currentText()); });
}

void DriveBox::setDrives(const std::vector<Drive>& drives) {
  clear();
  drives_ = drives;
  for (int i = 0; i < static_cast<int>(drives_.size()); ++i) {
    const QString whole = QString::fromStdString(drives_[static_cast<std::size_t>(i)].label());
    addItem(whole);
    setItemData(i, whole, Qt::ToolTipRole);
    setItemData(i, whole, Qt::AccessibleTextRole);
  }
  setCurrentIndex(-1);
  setToolTip({});
}

int DriveBox::textRoom() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The style draws the text a pixel in from each side of its field.
  return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
}

QString DriveBox::shownText() const {
  const int index = currentIndex();
  if (index < 0 || index >= static_cast<int>(drives_.size())) return currentText();
  const QFontMetrics metrics = fontMetrics();
  const int room = textRoom();
  return QString::fromStdString(fittedDriveLabel(drives_[static_cast<std::size_t>(index)], [&](std::string_view text) {
    return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) <= room;
  }));
}

void DriveBox::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  option.currentText = shownText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace ravnel
