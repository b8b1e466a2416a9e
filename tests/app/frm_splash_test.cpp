// The splash window as it opens, and the one way on from it to the main window.
#include "app/frm_splash.h"
#include "dark_palette.h"
#include "platform/qt/theme_colours.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace ravnel::testing {
namespace {

// Rounds to the nearest pixel at 15 twips each, for values from zero up: 7 gives 14 / 15 = 0, 8
// gives 15 / 15 = 1, and 7080 gives 7087 / 15 = 472.
int px(int twips) { return (twips + 7) / 15; }

// A splash that exists but is hidden does not count, so null means that none is on the screen.
frmSplash* shownSplash() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* splash = qobject_cast<frmSplash*>(widget); splash && splash->isVisible()) return splash;
  return nullptr;
}

// Runs openThroughSplash, acting on the splash from inside its own event loop once it is active.
struct SplashRun {
  bool onward = false;
  bool opened = false;
  bool splashGoneWhenOpened = false;
};

SplashRun runSplash(const std::function<void(frmSplash&)>& act) {
  SplashRun run;
  // Queued before openThroughSplash is called, because that call holds this thread until the
  // splash has ended; the timer fires inside it.
  QTimer::singleShot(0, [&] {
    // Turns null if act leads to the splash being deleted, so the check after act does not touch a
    // dead window.
    QPointer<frmSplash> splash;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (splash = shownSplash()) != nullptr; }));
    // EXPECT_TRUE does not leave the lambda, so a splash that never appeared has to be caught here
    // before it is used.
    if (!splash) return;
    EXPECT_TRUE(QTest::qWaitForWindowActive(splash));
    act(*splash);
    if (splash && splash->isVisible()) {  // the act did not end it: end it so the test cannot hang
      ADD_FAILURE() << "the splash window is still open";
      splash->reject();
    }
  });
  run.onward = openThroughSplash([&] {
    run.opened = true;
    // Read at the moment the main window would be built. After openThroughSplash returns, it could
    // no longer show which came first.
    run.splashGoneWhenOpened = shownSplash() == nullptr;
  });
  return run;
}

class SplashTest : public ::testing::Test {
 protected:
  // These tests show the splash directly, without openThroughSplash. Waiting for it to be active
  // matters to the focus test, since focusWidget() is null while no window of the program has the
  // focus.
  void SetUp() override {
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&splash));
  }

  template <typename W = QWidget>
  W* control(const char* name) {
    W* widget = splash.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  frmSplash splash;
};

// One row per control. A null text is not compared, and where sizesItself is set the width and
// height are not compared either.
struct Design {
  const char* name;
  const char* text;
  const char* family;
  qreal points;
  int left, top, width, height;  // twips, inside Frame1
  bool sizesItself;
};

TEST_F(SplashTest, EveryControlHasItsTextFontAndPlace) {
  const Design table[] = {
      {"lblProdctName", "Ravnel Player-Demo", "Arial", 32.25, 600, 240, 5475, 765, true},
      {"lblVerksion", "It may occure some errors during its running.", "Arial", 12, 930, 2040, 5145, 285, true},
      {"Label1", "For getting error free application mail to:", "Times New Roman", 12, 1200, 2520, 4455, 495, false},
      {"Label2", nullptr, "Verdana", 8.25, 1200, 3000, 4575, 495, false},
      {"Command1", "OK >>", "Verdana", 18, 5160, 3480, 1815, 495, false},
  };
  auto* frame = control<QGroupBox>("Frame1");
  ASSERT_NE(frame, nullptr);
  // In pixels this is 10, 0, 472 and 270.
  EXPECT_EQ(frame->geometry(), QRect(px(150), 0, px(7080), px(4050)));
  EXPECT_EQ(frame->title(), "");
  for (const Design& d : table) {
    QWidget* widget = control(d.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), frame) << d.name;
    const auto* label = qobject_cast<QLabel*>(widget);
    // A control that is not a label has to be a push button here; a row of another kind would need
    // its own branch.
    const QString text = label ? label->text() : qobject_cast<QPushButton*>(widget)->text();
    if (d.text) {
      EXPECT_EQ(text, d.text) << d.name;
    }
    EXPECT_EQ(widget->font().family(), d.family) << d.name;
    // Compared as a fraction because sizes such as 32.25 and 8.25 would be lost in the
    // whole-number pointSize().
    EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), d.points) << d.name;
    EXPECT_TRUE(widget->font().bold()) << d.name;
    // For lblProdctName, 600 and 240 twips give the point (40, 16), counted from the frame's
    // corner.
    EXPECT_EQ(widget->pos(), QPoint(px(d.left), px(d.top))) << d.name;
    const QSize designed(px(d.width), px(d.height));
    // A label that sizes itself depends on the font in use, so it is held to its own size hint
    // instead of a fixed number.
    EXPECT_EQ(widget->size(), d.sizesItself ? widget->sizeHint() : designed) << d.name;
    // Nothing runs past the frame, whatever the fonts' stand-ins measure.
    EXPECT_TRUE(frame->rect().contains(widget->geometry())) << d.name << " " << widget->geometry().width();
  }
  // Label2's row has no text to compare, so only the presence of an @ sign is required.
  const QString contact = control<QLabel>("Label2")->text();
  EXPECT_TRUE(contact.contains('@')) << contact.toStdString();
  // The mask drops the vertical flags, which share the same value and are not under test.
  EXPECT_EQ(control<QLabel>("Label2")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(control<QLabel>("lblVerksion")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(SplashTest, TitleAndAddressTakeTheirColoursFromThePalette) {
  auto* title = control<QLabel>("lblProdctName");
  auto* address = control<QLabel>("Label2");
  EXPECT_EQ(title->foregroundRole(), QPalette::Link);
  EXPECT_EQ(address->foregroundRole(), QPalette::Highlight);
  // A theme change reaches them.
  QPalette palette = splash.palette();
  // An arbitrary colour no theme is likely to use: seeing it in the label shows that the colour is
  // looked up through the role and was not copied once.
  palette.setColor(QPalette::Highlight, QColor(0x12, 0x34, 0x56));
  splash.setPalette(palette);
  EXPECT_EQ(address->palette().color(address->foregroundRole()), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(control<QLabel>("Label1")->foregroundRole(), QPalette::WindowText);
}

TEST_F(SplashTest, HasNoCaptionAnywhereYetScreenReadersCanNameIt) {
  EXPECT_EQ(splash.windowTitle(), "");
  ASSERT_NE(splash.windowHandle(), nullptr);
  EXPECT_EQ(splash.windowHandle()->title(), "");
  // The spoken name comes through the accessibility interface, so it can be present while the
  // widget and its native window both have an empty title.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&splash);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->text(QAccessible::Name), "Ravnel Player-Demo");
}

TEST_F(SplashTest, TitleAndAddressStayReadableOnADarkTheme) {
  auto* title = control<QLabel>("lblProdctName");
  auto* address = control<QLabel>("Label2");
  const std::pair<QLabel*, double> accents[] = {{title, kLargeContrast}, {address, kLargeContrast}};
  {
    const DarkTheme dark;
    const QColor window = splash.palette().color(QPalette::Window);
    // Without this the test could pass with nothing adjusted: the theme's plain Highlight must be
    // too weak against the window for the label's colour to prove anything.
    ASSERT_LT(contrastRatio(splash.palette().color(QPalette::Highlight), window), kLargeContrast);  // the case at hand
    for (const auto& [label, minimum] : accents) {
      // Taken from the label's own palette, where an adjusted colour would be, while the line
      // above reads the unadjusted one from the splash.
      const QColor shown = label->palette().color(label->foregroundRole());
      EXPECT_GE(contrastRatio(shown, window), minimum) << label->objectName().toStdString();
      EXPECT_GT(shown.blue(), shown.red()) << label->objectName().toStdString();  // still the theme's blue
    }
  }
  // Back on the light theme the colours are the palette's own again.
  for (const auto& [label, minimum] : accents)
    EXPECT_EQ(label->palette().color(label->foregroundRole()), splash.palette().color(label->foregroundRole()))
        << label->objectName().toStdString();
}

TEST_F(SplashTest, IsAFixedUntitledToolWindowCentredOnTheScreen) {
  EXPECT_EQ(splash.objectName(), "frmSplash");
  EXPECT_EQ(splash.windowTitle(), "");
  // 7380 by 4245 twips is 492 by 283 pixels.
  EXPECT_EQ(splash.size(), QSize(px(7380), px(4245)));
  EXPECT_EQ(splash.minimumSize(), splash.maximumSize());
  const Qt::WindowFlags flags = splash.windowFlags();
  // Qt::Tool shares bits with Dialog and Popup, so the masked type is compared as a whole; testing
  // single bits would accept those too.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);  // kept out of the task bar
  for (const Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                    Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
    EXPECT_FALSE(flags & hint) << hint;
  // This flag tells Qt not to add its default title bar hints, which keeps the hints checked above
  // off.
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  const QPoint centre = splash.screen()->availableGeometry().center();
  // manhattanLength adds both axes, so the window may be one pixel off in one direction only,
  // which leaves room for rounding.
  EXPECT_LE((splash.frameGeometry().center() - centre).manhattanLength(), 1);
}

TEST_F(SplashTest, OnlyTheButtonTakesTheFocus) {
  QWidget* button = control("Command1");
  EXPECT_EQ(QApplication::focusWidget(), button);
  // Covers children at every depth, so a control added later that accepts the focus fails here by
  // name.
  for (QWidget* child : splash.findChildren<QWidget*>())
    EXPECT_TRUE(child == button || child->focusPolicy() == Qt::NoFocus) << child->objectName().toStdString();
  // With nowhere else to go, Tab must leave the focus on the button.
  QTest::keyClick(button, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), button);
}

// act receives the widget that has the focus when the splash opens, so the keys are sent where a
// user's keys would go.
struct Onward {
  const char* how;
  std::function<void(QWidget* focused)> act;
};

TEST(SplashToMainWindow, TheButtonEnterAndSpaceOpenTheMainWindowAfterTheSplashHasGone) {
  const Onward table[] = {
      {"click", [](QWidget* focused) { QTest::mouseClick(focused, Qt::LeftButton); }},
      {"Enter", [](QWidget* focused) { QTest::keyClick(focused, Qt::Key_Return); }},
      {"keypad Enter", [](QWidget* focused) { QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier); }},
      {"Space", [](QWidget* focused) { QTest::keyClick(focused, Qt::Key_Space); }},
  };
  for (const Onward& way : table) {
    const SplashRun run = runSplash([&](frmSplash&) {
      QWidget* focused = QApplication::focusWidget();
      // On failure this leaves only the lambda; runSplash then finds the splash still open,
      // reports it and closes it.
      ASSERT_NE(focused, nullptr);
      EXPECT_EQ(focused->objectName(), "Command1");
      way.act(focused);
    });
    EXPECT_TRUE(run.onward) << way.how;
    EXPECT_TRUE(run.opened) << way.how;
    EXPECT_TRUE(run.splashGoneWhenOpened) << way.how;
  }
}

TEST(SplashToMainWindow, ClosedByTheWindowSystemItEndsWithoutTheMainWindow) {
  // Closing the native window stands for a close from outside the program, as opposed to the
  // button.
  const SplashRun run = runSplash([](frmSplash& splash) { splash.windowHandle()->close(); });
  EXPECT_FALSE(run.onward);
  EXPECT_FALSE(run.opened);
  EXPECT_EQ(shownSplash(), nullptr);
  // Had the splash left this off, closing the main window later would no longer end the program.
  EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

TEST(SplashToMainWindow, EscapeLeavesTheSplashOpen) {
  bool openAfterEscape = false;
  const SplashRun run = runSplash([&](frmSplash& splash) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Read before the close below, after which it would be false in any case.
    openAfterEscape = splash.isVisible();
    splash.windowHandle()->close();
  });
  EXPECT_TRUE(openAfterEscape);
  EXPECT_FALSE(run.opened);
}

}  // namespace
}  // namespace ravnel::testing
