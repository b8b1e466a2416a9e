#include "app/frm_splash.h"

#include "platform/qt/theme_colours.h"
#include "platform/qt/window_title.h"

#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

namespace ravnel {
namespace {

// Designed in twips, like the main window: 15 twips make one logical pixel at 96 DPI.
int px(int twips) { return (twips + 7) / 15; }
QRect twips(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

QFont boldFont(const char* family, qreal points) {
  QFont font(QString::fromLatin1(family));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

template <typename W>
W* place(QWidget* parent, const char* name, QRect geometry, const QFont& font, W* widget) {
  widget->setParent(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  widget->setFont(font);
  return widget;
}

}  // namespace

// A tool window stays out of the task bar yet takes the keyboard; without a title hint the
// window system draws a bare border with no caption, menu or buttons.
frmSplash::frmSplash(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("frmSplash");
  setWindowTitle(QString());  // and no name in the window system either: see showEvent
  // A screen reader still says what the window is.
  setAccessibleName(QStringLiteral("Ravnel Player-Demo"));
  setFixedSize(px(7380), px(4245));

  Frame1 = new QGroupBox(this);
  Frame1->setObjectName("Frame1");
  Frame1->setGeometry(twips(150, 0, 7080, 4050));

  lblProdctName = place(Frame1, "lblProdctName", twips(600, 240, 5475, 765), boldFont("Arial", 32.25),
                        new QLabel(QStringLiteral("Ravnel Player-Demo")));
  // Qt has no desktop colour; the link colour is the palette's accent that reads on any window background.
  lblProdctName->setForegroundRole(QPalette::Link);

  lblVerksion = place(Frame1, "lblVerksion", twips(930, 2040, 5145, 285), boldFont("Arial", 12),
                      new QLabel(QStringLiteral("It may occure some errors during its running.")));
  lblVerksion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  Label1 = place(Frame1, "Label1", twips(1200, 2520, 4455, 495), boldFont("Times New Roman", 12),
                 new QLabel(QStringLiteral("For getting error free application mail to:")));
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Label2 = place(Frame1, "Label2", twips(1200, 3000, 4575, 495), boldFont("Verdana", 8.25),
                 new QLabel(QStringLiteral(RAVNEL_CONTACT)));
  Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label2->setForegroundRole(QPalette::Highlight);
  Label2->setTextInteractionFlags(Qt::NoTextInteraction);

  for (QLabel* sizesItself : {lblProdctName, lblVerksion}) sizesItself->adjustSize();
  keepColoursReadable();

  Command1 = place(Frame1, "Command1", twips(5160, 3480, 1815, 495), boldFont("Verdana", 18),
                   new QPushButton(QStringLiteral("OK >>")));
  Command1->setDefault(true);
  Command1->setFocus();
  connect(Command1, &QPushButton::clicked, this, &frmSplash::Command1_Click);
}

void frmSplash::Command1_Click() { accept(); }

void frmSplash::keyPressEvent(QKeyEvent* event) {
  // The button is the only way onward; Esc does not close the window behind the user's back.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmSplash::showEvent(QShowEvent* event) {
  // Centred by its own size: the dialog default guesses room for a title bar this window has not.
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  QDialog::showEvent(event);
  // The native window exists by now and is not yet mapped: the window system never sees a name.
  clearWindowSystemName(this);
}

void frmSplash::keepColoursReadable() {
  if (!lblProdctName || !Label2) return;  // a change during construction
  // The theme's accent colours are meant for a light window; a dark theme can make them vanish.
  // Both are bold; the bar for large text keeps the light themes' own colours as they are.
  const std::pair<QLabel*, double> accents[] = {{lblProdctName, kLargeContrast}, {Label2, kLargeContrast}};
  for (const auto& [label, minimum] : accents) {
    const QPalette::ColorRole role = label->foregroundRole();
    QPalette own;
    bool changed = false;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      const QColor colour = readableOn(palette().color(group, role), palette().color(group, QPalette::Window), minimum);
      own.setColor(group, role, colour);
      changed |= label->palette().color(group, role) != colour;
    }
    if (changed) label->setPalette(own);
  }
}

void frmSplash::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) keepColoursReadable();
  if (event->type() == QEvent::WindowTitleChange && isVisible()) clearWindowSystemName(this);
  QDialog::changeEvent(event);
}

void frmSplash::paintEvent(QPaintEvent*) {
  // The window system draws no border around a window without a title; draw a dialog's own.
  QPainter painter(this);
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.lineWidth = 1;
  frame.state |= QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
}

bool openThroughSplash(const std::function<void()>& openMainWindow) {
  // Until the main window exists the splash is the only window: its going must not end the program.
  const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
  QGuiApplication::setQuitOnLastWindowClosed(false);
  bool onward = false;
  {
    frmSplash splash;
    onward = splash.exec() == QDialog::Accepted;
  }
  if (onward) openMainWindow();
  QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
  return onward;
}

}  // namespace ravnel
