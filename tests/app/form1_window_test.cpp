// The main window as it opens, and the drive box.
#include "form_fixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace ravnel::testing {
namespace {

struct Placement {
  const char* name;
  int left, top, width, height;  // twips
};

TEST_F(FormTest, EveryControlStandsWhereTheDesignPutsIt) {
  open();
  const Placement table[] = {
      {"Label9", 0, 120, 1215, 255},     {"Drive1", 1200, 120, 1815, 345},  {"Command4", 3120, 120, 975, 345},
      {"Command5", 4080, 120, 1215, 345}, {"Label1", 0, 600, 975, 375},     {"Combo1", 1200, 600, 4095, 1530},
      {"Image1", 0, 1440, 1125, 2625},   {"Pla", 1200, 2160, 735, 255},     {"Command2", 3960, 2160, 1335, 255},
      {"List9", 1200, 2520, 4095, 1410}, {"M1", 0, 4080, 5295, 615},        {"Frame1", 10, 4320, 5340, 495},
      {"Image2", 480, 255, 165, 180},    {"Image3", 840, 260, 165, 180},    {"Image6", 1200, 260, 165, 165},
      {"Label2", 120, 5280, 5175, 465},
  };
  auto px = [](int twips) { return (twips + 7) / 15; };
  for (const auto& p : table) {
    QWidget* widget = control(p.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), QRect(px(p.left), px(p.top), px(p.width), px(p.height))) << p.name;
  }
  // Labels that size themselves keep their place.
  for (const auto& [name, left, top] : {std::tuple{"Label5", 2760, 2160}, {"Label3", 1200, 4920}, {"Label6", 1920, 4920}})
    EXPECT_EQ(control(name)->pos(), QPoint(px(left), px(top))) << name;
  EXPECT_EQ(control("Image2")->parentWidget(), control("Frame1"));
}

TEST_F(FormTest, OpensInItsLoadState) {
  Form1& window = open();
  EXPECT_EQ(window.windowTitle(), "Ravnel Player");
  EXPECT_EQ(window.size(), QSize(361, 406));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(window.font().family(), "Times New Roman");
  EXPECT_DOUBLE_EQ(window.font().pointSizeF(), 9.75);
  EXPECT_TRUE(window.font().bold());

  EXPECT_FALSE(control("Command2")->isEnabled());
  EXPECT_EQ(control<QLabel>("Label5")->text(), " ");
  EXPECT_TRUE(control("Label5")->isVisible());
  EXPECT_FALSE(control<QTimer>("Timer1")->isActive());
  EXPECT_EQ(control<QTimer>("Timer1")->interval(), 1);
  EXPECT_EQ(control<QLabel>("Label1")->text(), "Filename:");
  EXPECT_EQ(control<QLabel>("Label6")->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(control<QGroupBox>("Frame1")->title(), "Operations");
  EXPECT_EQ(window.SearchMode, "");
  EXPECT_EQ(window.PlayingIndex, 0);
  EXPECT_TRUE(window.List9.empty());
  EXPECT_TRUE(window.lstFoundFiles.empty());
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(FormTest, DriveBoxListsTheDrivesAndReturnsFromOneThatCannotBeReached) {
  Form1& window = open();
  auto* box = control<QComboBox>("Drive1");
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemText(0).toStdString(), "Home (" + drive + ")");
  EXPECT_EQ(window.currentDriveRoot(), drive);

  window.Drive1_Change(2);  // no such folder
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_EQ(window.currentDriveRoot(), drive);

  window.Drive1_Change(1);
  EXPECT_EQ(window.currentDriveRoot(), base + "/other");
  drives.unreachable.insert(drive);
  window.Drive1_Change(0);  // e.g. a stick pulled out since it was listed
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_TRUE(messages.texts.empty());
}

}  // namespace
}  // namespace ravnel::testing
