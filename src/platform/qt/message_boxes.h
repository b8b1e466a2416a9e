#pragma once
// The one way the program tells the user of a problem: a modal box with a text and an OK button.
#include <QString>

class QWidget;

namespace ravnel {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void show(QWidget* parent, const QString& text) = 0;
};

class ModalMessageBoxes : public MessageBoxes {
 public:
  void show(QWidget* parent, const QString& text) override;
};

}  // namespace ravnel
