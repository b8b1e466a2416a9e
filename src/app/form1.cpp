#include "app/form1.h"

#include "app/scan_job.h"
#include "platform/qt/media_display.h"
#include "platform/qt/message_boxes.h"
#include "platform/qt/picture_button.h"
#include "platform/qt/pictures.h"
#include "platform/qt/search_box.h"
#include "platform/qt/string_list_model.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace ravnel {
namespace {

// The window was designed in twips; 15 twips make one logical pixel at 96 DPI.
int px(int twips) { return (twips + 7) / 15; }
QRect twips(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

template <typename W>
W* place(QWidget* parent, const char* name, QRect geometry, W* widget) {
  widget->setParent(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  return place(parent, name, geometry, new QLabel(text));
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  return place(parent, name, geometry, new QPushButton(text));
}

void useButtonFace(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  widget->setPalette(palette);
}

}  // namespace

Form1::Form1(Collaborators collaborators, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      c_(std::move(collaborators)) {
  setObjectName("Form1");
  setWindowTitle(QStringLiteral("Ravnel Player"));
  QFont font(QStringLiteral("Times New Roman"));
  font.setPointSizeF(9.75);
  font.setBold(true);
  setFont(font);
  setFixedSize(px(5415), px(6090));
  buildControls();

  c_.M1.setListener(MediaPlayer::Listener{[this] { M1_EndOfStream(); }, [this] { M1_OpenStateChange(); },
                                         [this] { M1_PlayStateChange(); }});

  // Load: the timer is off and nothing can be added before a scan.
  Timer1->stop();
  Command2->setEnabled(false);
}

Form1::~Form1() {
  scan_.reset();
  c_.M1.setListener({});  // nothing may call back into a window that is gone
  c_.M1.setStatusListener({});
  c_.M1.stop();
}

void Form1::buildControls() {
  Label9 = label(this, "Label9", QStringLiteral("Mp3 Drive:"), twips(0, 120, 1215, 255));

  Drive1 = place(this, "Drive1", twips(1200, 120, 1815, 345), new QComboBox);
  drives_ = c_.drives.drives();
  for (const Drive& drive : drives_) Drive1->addItem(QString::fromStdString(drive.label()));
  for (int i = 0; i < static_cast<int>(drives_.size()) && driveIndex_ < 0; ++i)
    if (c_.drives.reachable(drives_[static_cast<std::size_t>(i)].root)) driveIndex_ = i;
  Drive1->setCurrentIndex(driveIndex_);
  connect(Drive1, &QComboBox::activated, this, &Form1::Drive1_Change);

  Command4 = button(this, "Command4", QStringLiteral("Add Files"), twips(3120, 120, 975, 345));
  Command5 = button(this, "Command5", QStringLiteral("Add Folders"), twips(4080, 120, 1215, 345));
  connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
  connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);

  Label1 = label(this, "Label1", QStringLiteral("Filename:"), twips(0, 600, 975, 375));
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Combo1 = place(this, "Combo1", twips(1200, 600, 4095, 1530), new SearchBox);
  useButtonFace(Combo1->list());
  // Not `= " "`: GCC 12 at -O2 reports a false -Wrestrict overlap for that assignment here.
  Combo1->state().text.assign(1, ' ');
  Combo1->showState();
  connect(Combo1, &SearchBox::changed, this, &Form1::track);
  connect(Combo1, &SearchBox::keyDown, this, [this](int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) addRoutine();
    track();
  });
  connect(Combo1, &SearchBox::doubleClicked, this, &Form1::addRoutine);

  Image1 = label(this, "Image1", QString(), twips(0, 1440, 1125, 2625));
  Image1->setPixmap(drawBanner(Image1->size(), qApp->devicePixelRatio()));

  Pla = label(this, "Pla", QStringLiteral("PlayList"), twips(1200, 2160, 735, 255));
  Label5 = label(this, "Label5", QStringLiteral(" "), twips(2760, 2160, 1035, 345));
  Command2 = button(this, "Command2", QStringLiteral("Add to Playlist"), twips(3960, 2160, 1335, 255));
  connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);

  List9View = place(this, "List9", twips(1200, 2520, 4095, 1410), new QListView);
  List9Model = new StringListModel(List9, List9View);
  List9View->setModel(List9Model);
  List9View->setUniformItemSizes(true);
  List9View->setEditTriggers(QAbstractItemView::NoEditTriggers);
  useButtonFace(List9View);
  connect(List9View->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { List9.setCurrentRow(current.isValid() ? current.row() : RowList::kNoRow); });
  connect(List9View, &QListView::doubleClicked, this, &Form1::Command3_Click);
  List9View->installEventFilter(this);

  M1Display = place(this, "M1", twips(0, 4080, 5295, 615), new MediaDisplay(c_.M1));
  // The window hears of every change of the player's status too, for the desktop's media controls.
  c_.M1.setStatusListener([this] {
    M1Display->refresh();
    emit playerChanged();
  });

  Frame1 = place(this, "Frame1", twips(10, 4320, 5340, 495), new QGroupBox(QStringLiteral("Operations")));
  Image2 = place(Frame1, "Image2", twips(480, 255, 165, 180), new PictureButton(Picture::Play));
  Image3 = place(Frame1, "Image3", twips(840, 260, 165, 180), new PictureButton(Picture::Pause));
  Image6 = place(Frame1, "Image6", twips(1200, 260, 165, 165), new PictureButton(Picture::Stop));
  connect(Image2, &PictureButton::clicked, this, &Form1::Image2_Click);
  connect(Image3, &PictureButton::clicked, this, &Form1::Image3_Click);
  connect(Image6, &PictureButton::clicked, this, &Form1::Image6_Click);
  for (PictureButton* picture : {Image2, Image3, Image6})
    connect(picture, &PictureButton::mouseMoved, picture, [picture] { picture->setBorderStyle(1); });
  // Moving over the frame or the window's own background takes the borders away.
  setMouseTracking(true);
  Frame1->setMouseTracking(true);
  Frame1->installEventFilter(this);

  Label3 = label(this, "Label3", QStringLiteral("Folder:"), twips(1200, 4920, 585, 225));
  Label6 = label(this, "Label6", QStringLiteral(" "), twips(1920, 4920, 45, 225));
  QPalette red = Label6->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label6->setPalette(red);
  Label2 = label(this, "Label2", QStringLiteral(" "), twips(120, 5280, 5175, 465));
  Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label2->setWordWrap(true);
  for (QLabel* sizesItself : {Label3, Label5, Label6}) sizesItself->adjustSize();

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1);
  Timer1->setTimerType(Qt::PreciseTimer);
  connect(Timer1, &QTimer::timeout, this, &Form1::TimeFor);

  // The walk's progress, over the (then empty) list of the search box.
  scanPanel_ = place(this, "ScanProgress", twips(1200, 960, 4095, 1170), new QWidget);
  scanPanel_->setAutoFillBackground(true);
  scanPanel_->setCursor(Qt::ArrowCursor);
  auto* panelLayout = new QVBoxLayout(scanPanel_);
  scanText_ = new QLabel(scanPanel_);
  scanText_->setObjectName("ScanProgressText");
  scanText_->setWordWrap(true);
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), scanPanel_);
  cancelButton_->setObjectName("CancelScan");
  panelLayout->addWidget(scanText_, 1);
  panelLayout->addWidget(cancelButton_, 0, Qt::AlignRight);
  connect(cancelButton_, &QPushButton::clicked, this, &Form1::cancelScan);
  scanPanel_->hide();
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &Form1::cancelScan);
  progressTimer_ = new QTimer(this);
  progressTimer_->setInterval(100);
  connect(progressTimer_, &QTimer::timeout, this, &Form1::showProgress);

  // Keyboard and assistive tools: top to bottom, and each box named by the caption beside it.
  QWidget* order[] = {Drive1, Command4, Command5, Combo1, Command2, List9View, Image2, Image3, Image6};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  Label9->setBuddy(Drive1);
  Label1->setBuddy(Combo1->edit());
  Pla->setBuddy(List9View);
  Drive1->setAccessibleName(Label9->text());
  Combo1->edit()->setAccessibleName(Label1->text());
  List9View->setAccessibleName(Pla->text());
  Combo1->list()->setAccessibleName(QStringLiteral("Search results"));
  Image2->setAccessibleName(QStringLiteral("Play"));
  Image3->setAccessibleName(QStringLiteral("Pause"));
  Image6->setAccessibleName(QStringLiteral("Stop"));
}

std::string Form1::currentDriveRoot() const {
  if (driveIndex_ < 0) return {};
  return drives_[static_cast<std::size_t>(driveIndex_)].root;
}

const SearchBoxState& Form1::Combo1State() const { return Combo1->state(); }

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == List9View && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete) {
      DeleteItem();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Command3_Click();
      return true;
    }
    if (key == Qt::Key_Space) {
      togglePlayPause();
      return true;
    }
  }
  if (watched == Frame1 && event->type() == QEvent::MouseMove &&
      !Frame1->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
    clearPictureBorders();
  return QWidget::eventFilter(watched, event);
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
  if (!childAt(event->position().toPoint())) clearPictureBorders();
  QWidget::mouseMoveEvent(event);
}

void Form1::showMessage(std::string_view text) {
  c_.messages.show(this, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void Form1::setLabelText(QLabel* target, const QString& text) {
  if (target == Label5) {
    shownTime_ = text.toStdString();
    shownTimeKey_ = kNoTimeKey;  // the next tick makes its text again
  }
  if (target == Label1) Combo1->edit()->setAccessibleName(text);
  target->setText(text);
  if (target == Label3 || target == Label5 || target == Label6) target->adjustSize();
}

void Form1::closeEvent(QCloseEvent* event) {
  scan_.reset();  // a running walk stops and its thread is joined before the window goes
  Timer1->stop();
  c_.M1.stop();
  event->accept();
}

}  // namespace ravnel
