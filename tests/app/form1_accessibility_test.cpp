// What keyboard users and assistive tools get from the main window.
#include "form_fixture.h"
#include "platform/qt/picture_button.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace ravnel::testing {
namespace {

// A widget without an accessible interface gives an empty string, so a missing one shows as a
// failed comparison and not as a crash.
std::string accessibleName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name).toStdString() : std::string();
}

TEST_F(FormTest, BoxesAreNamedByTheirCaptions) {
  file("rock/a.mp3");
  open();
  // On Linux a combo box's name is its current text; its caption reaches the tools as its label.
  QAccessibleInterface* drive = QAccessible::queryAccessibleInterface(control("Drive1"));
  // Each relation pairs another object with the kind of relation. One label with the right text is
  // enough, whatever else is related to the box.
  bool labelled = false;
  for (const auto& [other, relation] : drive->relations(QAccessible::Label))
    labelled |= other->text(QAccessible::Name) == "Mp3 Drive:";
  EXPECT_TRUE(labelled);
  // Read before any scan, while the caption is still "Filename:". Command5 changes the caption
  // below, and the name has to change with it.
  EXPECT_EQ(accessibleName(control("Combo1Edit")), "Filename:");
  EXPECT_EQ(accessibleName(control("List9")), "PlayList");
  scanWith("Command5");
  EXPECT_EQ(accessibleName(control("Combo1Edit")), "Folder:");  // follows the caption
}

TEST_F(FormTest, PictureButtonsAreButtonsWithAPressAction) {
  open();
  const std::pair<const char*, const char*> pictures[] = {{"Image2", "Play"}, {"Image3", "Pause"}, {"Image6", "Stop"}};
  for (const auto& [name, label] : pictures) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control(name));
    // The interface is dereferenced right after this, so a null ends the test here; the action
    // interface gets the same check.
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button) << name;
    EXPECT_EQ(face->text(QAccessible::Name).toStdString(), label);
    ASSERT_NE(face->actionInterface(), nullptr);
    EXPECT_TRUE(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  }
  // The press goes through the accessible interface, with no mouse or key event, and must reach
  // the player as a click on the picture does.
  QAccessible::queryAccessibleInterface(control("Image6"))
      ->actionInterface()
      ->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(player.calls, (std::vector<std::string>{"stop", "position 0"}));
}

TEST_F(FormTest, TabGoesTopToBottomAndSpacePressesAPicture) {
  open();
  const char* order[] = {"Drive1", "Command4", "Command5", "Combo1Edit", "Command2",
                         "List9",  "Image2",   "Image3",   "Image6"};
  control("Command2")->setEnabled(true);  // disabled controls are skipped; check the whole chain
  QWidget* widget = control(order[0]);
  for (std::size_t i = 1; i < std::size(order); ++i) {
    widget = widget->nextInFocusChain();
    // The chain also holds widgets that take no focus and hidden ones. They are stepped over, so
    // only the stops in the table are compared.
    while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(form.get()))
      widget = widget->nextInFocusChain();
    EXPECT_EQ(widget->objectName().toStdString(), order[i]);
  }
  control("Image6")->setFocus();
  QTest::keyClick(control("Image6"), Qt::Key_Space);
  EXPECT_EQ(player.calls, (std::vector<std::string>{"stop", "position 0"}));
}

TEST(MessageBoxes, AreNamedByTheirTitle) {
  ModalMessageBoxes boxes;
  std::string title, name;
  // The message box blocks inside show until it is closed, so the checks are queued beforehand.
  // The zero timer fires in the box's own event loop, finds it as the active modal widget, copies
  // its title and name, and accepts it, which lets show return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle().toStdString();
    name = accessibleName(box);
    box->accept();
  });
  boxes.show(nullptr, QStringLiteral("There is no Mp3 Files in this Drive."));
  EXPECT_EQ(title, "Ravnel Player");
  EXPECT_EQ(name, "Ravnel Player");
}

}  // namespace
}  // namespace ravnel::testing
