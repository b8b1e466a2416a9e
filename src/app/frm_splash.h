#pragma once
// The splash window: the product title, a notice and the contact address, and one way onward.
#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace ravnel {

class frmSplash : public QDialog {
  Q_OBJECT
 public:
  explicit frmSplash(QWidget* parent = nullptr);

  void Command1_Click();  // "OK >>"

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void keepColoursReadable();

  QGroupBox* Frame1 = nullptr;
  QLabel* lblProdctName = nullptr;
  QLabel* lblVerksion = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Command1 = nullptr;
};

// Shows the splash window and waits for it. Only when the user goes on with "OK >>" does
// `openMainWindow` run, after the splash is gone; closing the splash returns false without it.
bool openThroughSplash(const std::function<void()>& openMainWindow);

}  // namespace ravnel
