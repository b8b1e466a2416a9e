// The main window as it opens, and the drive box.
#include "dark_palette.h"
#include "form_fixture.h"

#include "app/form1_layout.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

namespace ravnel::testing {
namespace {

// Besides the table's names, the test pins sample places, the window's size and one parent. The
// hand-worked rectangles matter because comparing the table with itself would repeat its mistakes.
TEST_F(FormTest, ControlsStandWhereTheDesignPutsThem) {
  const Form1& window = open();
  // control() records its own failure when the name is not found, so one pass over the table
  // reports each missing control.
  for (const ControlPlace& p : kForm1Layout) EXPECT_NE(control(std::string(p.name).c_str()), nullptr) << p.name;
  // A few places worked out by hand from the design's twips (15 to a pixel, to the nearest), so a
  // wrong entry in the table or a wrong rounding shows.
  const std::pair<const char*, QRect> places[] = {
      {"Drive1", {80, 8, 121, 23}},     {"Combo1", {80, 40, 273, 102}}, {"List9", {80, 168, 273, 94}},
      {"Command2", {264, 144, 89, 17}}, {"Frame1", {1, 288, 356, 33}},  // 10 twips: 1 pixel, not 0
      {"Image3", {56, 17, 11, 12}},     {"Label2", {8, 352, 345, 31}},
  };
  // geometry() counts from the parent's corner, not the window's: Image3 at (56, 17) is measured
  // inside Frame1, which is why its parent is checked below.
  for (const auto& [name, rect] : places) EXPECT_EQ(control(name)->geometry(), rect) << name;
  EXPECT_EQ(control("Label6")->pos(), QPoint(128, 328));  // sizes itself: only its place is fixed
  EXPECT_EQ(window.size(), QSize(361, 406));
  EXPECT_EQ(control("Image3")->parentWidget(), control("Frame1"));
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
  // Red: pure red where the theme lets it read, else a darker or lighter red that does.
  const QColor folderColour = control<QLabel>("Label6")->palette().color(QPalette::WindowText);
  EXPECT_EQ(folderColour.hue(), 0);
  EXPECT_GT(folderColour.hsvSaturation(), 100);
  EXPECT_EQ(control<QGroupBox>("Frame1")->title(), "Operations");
  EXPECT_EQ(window.SearchMode, "");
  EXPECT_EQ(window.PlayingIndex, 0);
  EXPECT_TRUE(window.playlist().List9.empty());
  EXPECT_TRUE(window.lists().lstFoundFiles.empty());
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(FormTest, SearchBoxAndPlaylistStandOnTheButtonFaceOnLightAndDarkThemes) {
  open();
  // The three fields must take their background from the Button colour and their text from
  // ButtonText, under whichever theme is set when this is called.
  auto fieldsOnButtonFace = [this](const char* theme) {
    // A list view paints its rows on its viewport, so the viewport's palette is the one to read,
    // not the view's.
    QWidget* fields[] = {control<QLineEdit>("Combo1Edit"), control<QListView>("Combo1List")->viewport(),
                         control<QListView>("List9")->viewport()};
    for (QWidget* field : fields) {
      const QPalette& palette = field->palette();
      const std::string name = field->objectName().isEmpty() ? field->parentWidget()->objectName().toStdString()
                                                             : field->objectName().toStdString();
      EXPECT_EQ(palette.color(field->backgroundRole()), palette.color(QPalette::Button)) << theme << " " << name;
      EXPECT_EQ(palette.color(QPalette::Text), palette.color(QPalette::ButtonText)) << theme << " " << name;
      // The two checks above compare a field's palette with itself and would pass on stale
      // colours; this one ties it to the application's current palette.
      EXPECT_EQ(palette.color(QPalette::Button), QApplication::palette().color(QPalette::Button))
          << theme << " " << name;
    }
  };
  fieldsOnButtonFace("light");
  {
    // The block sets how long the dark theme lasts: it must have ended before the last call checks
    // the light colours again.
    const DarkTheme dark;  // switched while the window is open
    fieldsOnButtonFace("dark");
  }
  fieldsOnButtonFace("light again");
}

// The indexes follow the fixture's list: 0 is the drive folder, 1 is the other folder, 2 is a root
// that was not created.
TEST_F(FormTest, DriveBoxListsTheDrivesAndReturnsFromOneThatCannotBeReached) {
  Form1& window = open();
  auto* box = control<QComboBox>("Drive1");
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemText(0).toStdString(), "Home (" + drive + ")");
  EXPECT_EQ(window.currentDriveRoot(), drive);

  // reachable() is false for index 2, so the box must go back to 0 and the current root must not
  // move.
  window.Drive1_Change(2);  // no such folder
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_EQ(window.currentDriveRoot(), drive);

  window.Drive1_Change(1);
  EXPECT_EQ(window.currentDriveRoot(), base + "/other");
  // The folder is still on disk, so only this entry makes the drive unreachable. The box must then
  // return to 1, the last drive that worked, and not simply to the first.
  drives.unreachable.insert(drive);
  window.Drive1_Change(0);  // e.g. a stick pulled out since it was listed
  EXPECT_EQ(box->currentIndex(), 1);
  // Neither refusal may show a message box.
  EXPECT_TRUE(messages.texts.empty());
}

}  // namespace
}  // namespace ravnel::testing
