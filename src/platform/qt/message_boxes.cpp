#include "platform/qt/message_boxes.h"

#include <QMessageBox>

namespace ravnel {

void ModalMessageBoxes::show(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Ravnel Player"), text, QMessageBox::Ok, parent);
  box.setAccessibleName(box.windowTitle());  // assistive tools otherwise find the box unnamed
  box.exec();
}

}  // namespace ravnel
