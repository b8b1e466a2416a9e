#include "app/form1.h"

#include "app/form1_layout.h"
#include "app/scan_job.h"
#include "platform/qt/button_face.h"
#include "platform/qt/drive_box.h"
#include "platform/qt/frame_timer.h"
#include "platform/qt/media_display.h"
#include "platform/qt/message_boxes.h"
#include "platform/qt/outside_calls.h"
#include "platform/qt/picture_button.h"
#include "platform/qt/pictures.h"
#include "platform/qt/search_box.h"
#include "platform/qt/string_list_model.h"
#include "platform/qt/theme_colours.h"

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

template <typename W>
W* place(QWidget* parent, const ControlPlace& where, W* widget) {
  widget->setParent(parent);
  widget->setObjectName(QString::fromLatin1(where.name.data(), static_cast<qsizetype>(where.name.size())));
  widget->setGeometry(QRect(px(where.left), px(where.top), px(where.width), px(where.height)));
  return widget;
}

QLabel* label(QWidget* parent, const ControlPlace& where, const QString& text) {
  return place(parent, where, new QLabel(text));
}

QPushButton* button(QWidget* parent, const ControlPlace& where, const QString& text) {
  return place(parent, where, new QPushButton(text));
}

}  // namespace

Form1::Form1(Collaborators collaborators, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      collaborators_(std::move(collaborators)) {
  setObjectName("Form1");
  setWindowTitle(QStringLiteral("Ravnel Player"));
  QFont font(QStringLiteral("Times New Roman"));
  font.setPointSizeF(9.75);
  font.setBold(true);
  setFont(font);
  setFixedSize(px(kForm1Width), px(kForm1Height));
  buildControls();
  watchDropsOnControls();
  listings_ = new OutsideCalls(kListingPatience, this);

  collaborators_.M1.setListener(MediaPlayer::Listener{[this] { M1_EndOfStream(); }, [this] { M1_OpenStateChange(); },
                                                      [this] { M1_PlayStateChange(); }, [this] { M1_OpenFailed(); }});

  // Load: the timer is off and nothing can be added before a scan.
  Timer1->stop();
  Command2->setEnabled(false);
}

Form1::~Form1() {
  collaborators_.drives.setChangeListener({});
  scan_.reset();
  collaborators_.M1.setListener({});  // nothing may call back into a window that is gone
  statusSubscription_.reset();
  collaborators_.M1.stop();
}

void Form1::buildControls() {
  buildDriveRow();
  buildSearchBox();
  buildPlaylist();
  buildPlayer();
  buildFolderAndPathLabels();
  buildScanPanel();
  buildKeyboardAccess();
}

// The drive box and the two buttons that scan it.
void Form1::buildDriveRow() {
  Label9 = label(this, placeOf("Label9"), QStringLiteral("Mp3 Drive:"));

  Drive1 = place(this, placeOf("Drive1"), new DriveBox);
  drives_ = collaborators_.drives.drives();
  fillDriveBox({});
  collaborators_.drives.setChangeListener([this] { drivesChanged(); });
  connect(Drive1, &QComboBox::activated, this, &Form1::Drive1_Change);

  Command4 = button(this, placeOf("Command4"), QStringLiteral("Add Files"));
  Command5 = button(this, placeOf("Command5"), QStringLiteral("Add Folders"));
  connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
  connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
}

void Form1::buildSearchBox() {
  Label1 = label(this, placeOf("Label1"), QStringLiteral("Filename:"));
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Combo1 = place(this, placeOf("Combo1"), new SearchBox);
  useButtonFace(Combo1);  // its edit field and its list
  // Not `= " "`: GCC 12 at -O2 reports a false -Wrestrict overlap for that assignment here.
  Combo1->state().text.assign(1, ' ');
  Combo1->showState();
  connect(Combo1, &SearchBox::changed, this, &Form1::track);
  connect(Combo1, &SearchBox::keyDown, this, [this](int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) addRoutine();
    track();
  });
  connect(Combo1, &SearchBox::doubleClicked, this, &Form1::addRoutine);

  Image1 = label(this, placeOf("Image1"), QString());
  Image1->setPixmap(drawBanner(Image1->size(), qApp->devicePixelRatio()));
}

// The playlist, its caption, the elapsed time above it and the button that adds to it.
void Form1::buildPlaylist() {
  Pla = label(this, placeOf("Pla"), QStringLiteral("PlayList"));
  Label5 = label(this, placeOf("Label5"), QStringLiteral(" "));
  Command2 = button(this, placeOf("Command2"), QStringLiteral("Add to Playlist"));
  connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);

  List9View = place(this, placeOf("List9"), new QListView);
  List9Model = new StringListModel(playlist_.List9, List9View);
  List9View->setModel(List9Model);
  List9View->setUniformItemSizes(true);
  List9View->setEditTriggers(QAbstractItemView::NoEditTriggers);
  useButtonFace(List9View);
  keepSelectionReadable(List9View);
  connect(List9View->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    playlist_.List9.setCurrentRow(current.isValid() ? current.row() : StringList::kNoRow);
  });
  // A double-click anywhere on the list plays, below the last row too: the viewport hears them all.
  List9View->viewport()->installEventFilter(this);
  List9View->installEventFilter(this);

  // Asks for 1 ms; ticks when Label5 can change. A seek, a new status or length, looks within a frame.
  Timer1 = new FrameTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1);
  connect(Timer1, &QTimer::timeout, this, &Form1::TimeFor);
  connect(this, &Form1::playerChanged, Timer1, &FrameTimer::tickWithinFrame);
}

// The player's display and the transport pictures.
void Form1::buildPlayer() {
  M1Display = place(this, placeOf("M1"), new MediaDisplay(collaborators_.M1));
  // The window hears of every change of the player's status too, for the desktop's media controls.
  statusSubscription_ = collaborators_.M1.subscribeStatus([this] { emit playerChanged(); });

  Frame1 = place(this, placeOf("Frame1"), new QGroupBox(QStringLiteral("Operations")));
  Image2 = place(Frame1, placeOf("Image2"), new PictureButton(Picture::Play));
  Image3 = place(Frame1, placeOf("Image3"), new PictureButton(Picture::Pause));
  Image6 = place(Frame1, placeOf("Image6"), new PictureButton(Picture::Stop));
  connect(Image2, &PictureButton::clicked, this, &Form1::Image2_Click);
  connect(Image3, &PictureButton::clicked, this, &Form1::Image3_Click);
  connect(Image6, &PictureButton::clicked, this, &Form1::Image6_Click);
  for (PictureButton* picture : {Image2, Image3, Image6})
    connect(picture, &PictureButton::mouseMoved, picture, [picture] { picture->setBorderStyle(1); });
  // Moving over the frame or the window's own background takes the borders away.
  setMouseTracking(true);
  Frame1->setMouseTracking(true);
  Frame1->installEventFilter(this);
}

// The folder of the search box's row (Label6, in red) and the full path of the file playing.
void Form1::buildFolderAndPathLabels() {
  Label3 = label(this, placeOf("Label3"), QStringLiteral("Folder:"));
  Label6 = label(this, placeOf("Label6"), QStringLiteral(" "));
  keepTextColour(Label6, Qt::red);
  Label2 = label(this, placeOf("Label2"), QStringLiteral(" "));
  Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label2->setWordWrap(true);
  for (QLabel* sizesItself : {Label3, Label5, Label6}) sizesItself->adjustSize();
}

// The walk's progress, over the (then empty) list of the search box.
void Form1::buildScanPanel() {
  scanPanel_ = place(this, placeOf("ScanProgress"), new QWidget);
  scanPanel_->setAutoFillBackground(true);
  scanPanel_->setCursor(Qt::ArrowCursor);
  auto* panelLayout = new QVBoxLayout(scanPanel_);
  // Two lines of text and the button fill the panel's 78 pixels; the style's own margins leave too
  // little room and clip the text.
  panelLayout->setContentsMargins(6, 4, 6, 4);
  panelLayout->setSpacing(2);
  scanText_ = new QLabel(scanPanel_);
  scanText_->setObjectName("ScanProgressText");
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), scanPanel_);
  cancelButton_->setObjectName("CancelScan");
  panelLayout->addWidget(scanText_, 1);
  panelLayout->addWidget(cancelButton_, 0, Qt::AlignRight);
  connect(cancelButton_, &QPushButton::clicked, this, &Form1::cancelScan);
  scanPanel_->hide();
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &Form1::cancelScan);
  connect(escape, &QShortcut::activated, this, &Form1::stopOutside);
  progressTimer_ = new QTimer(this);
  progressTimer_->setInterval(100);
  connect(progressTimer_, &QTimer::timeout, this, &Form1::showProgress);
}

// Keyboard and assistive tools: top to bottom, and each box named by the caption beside it.
void Form1::buildKeyboardAccess() {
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
  if (takeFileDrop(event)) return true;  // files dropped on a control that takes text
  if (watched == List9View && event->type() == QEvent::KeyPress && List9_KeyDown(static_cast<QKeyEvent*>(event)->key()))
    return true;
  if (watched == List9View->viewport() && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    Command3_Click();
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
  collaborators_.messages.show(this, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void Form1::showSearchCaption(const QString& text) {
  Label1->setText(text);
  Combo1->edit()->setAccessibleName(text);
}

void Form1::showElapsed(const QString& text) {
  shownTime_ = text.toStdString();
  shownTimeKey_ = kNoTimeKey;  // the next tick makes its text again
  Label5->setText(text);
  Label5->adjustSize();
}

void Form1::showFolder(const QString& text) {
  Label6->setText(text);
  Label6->adjustSize();
}

void Form1::closeEvent(QCloseEvent* event) {
  // A running walk stops: its thread is joined, or, held in a read that does not return, left
  // behind with only its own share of the walk (ScanJob), so a hung disk does not hold the close.
  scan_.reset();
  Timer1->stop();
  collaborators_.M1.stop();
  event->accept();
}

}  // namespace ravnel
