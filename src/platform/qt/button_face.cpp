#include "platform/qt/button_face.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace ravnel {
namespace {

void takeButtonColours(QWidget* widget) {
  const QPalette& current = widget->palette();
  // Only the two field roles are the widget's own; every other colour still follows the theme.
  QPalette own;
  bool changed = false;
  for (const auto& [field, face] :
       {std::pair{QPalette::Base, QPalette::Button}, {QPalette::Text, QPalette::ButtonText}})
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      own.setColor(group, field, current.color(group, face));
      changed |= current.color(group, field) != current.color(group, face);
    }
  if (changed) widget->setPalette(own);  // unchanged colours end the round of change events
}

class ButtonFace : public QObject {
 public:
  explicit ButtonFace(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::PaletteChange) takeButtonColours(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void useButtonFace(QWidget* widget) {
  takeButtonColours(widget);
  new ButtonFace(widget);
}

}  // namespace ravnel
