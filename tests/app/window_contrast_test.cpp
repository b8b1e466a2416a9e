// Every text the window paints stands out from what it is painted on, on a light and on a dark
// theme, as measured in the pixels of each control: the colours the style and the window choose
// together, not the palette's intentions.
#include "dark_palette.h"
#include "form_fixture.h"
#include "platform/qt/theme_colours.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <map>

namespace ravnel::testing {
namespace {

// The strongest contrast any pixel of `area` has with the colour most of it is painted in: the
// text's own colour against its background, taken where a stroke covers a whole pixel.
double inkContrast(const QPixmap& picture, const QRect& area) {
  const QImage image = picture.toImage();
  const qreal ratio = picture.devicePixelRatio();
  const QRect pixels =
      QRect(area.topLeft() * ratio, area.size() * ratio).intersected(QRect(QPoint(0, 0), image.size()));
  std::map<QRgb, int> counts;
  for (int y = pixels.top(); y <= pixels.bottom(); ++y)
    for (int x = pixels.left(); x <= pixels.right(); ++x) ++counts[image.pixel(x, y)];
  if (counts.empty()) return 1.0;
  QRgb background = counts.begin()->first;
  for (const auto& [colour, count] : counts)
    if (count > counts[background]) background = colour;
  double best = 1.0;
  for (const auto& [colour, count] : counts) best = std::max(best, contrastRatio(QColor(colour), QColor(background)));
  return best;
}

struct Measured {
  std::string what;
  double contrast;
};

// Each piece of text the window shows now, and its measured contrast.
std::vector<Measured> measureTexts(Form1& window) {
  std::vector<Measured> found;
  auto name = [](const QWidget* w) {
    return w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString();
  };
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisible() || !widget->isEnabled()) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->text().trimmed().isEmpty()) continue;
      found.push_back({name(label) + " \"" + label->text().toStdString() + "\"",
                       inkContrast(label->grab(), label->contentsRect())});
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      if (button->text().isEmpty()) continue;
      QStyleOptionButton option;
      option.initFrom(button);
      const QRect text = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      found.push_back({name(button), inkContrast(button->grab(), text)});
    } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
      QStyleOptionComboBox option;
      option.initFrom(box);
      const QRect text = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
      found.push_back({name(box), inkContrast(box->grab(), text)});
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      if (edit->text().isEmpty()) continue;
      found.push_back({name(edit), inkContrast(edit->grab(), edit->rect().adjusted(3, 3, -3, -3))});
    } else if (auto* list = qobject_cast<QListView*>(widget)) {
      const QPixmap rows = list->viewport()->grab();
      for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QRect area = list->visualRect(index);
        if (area.isEmpty() || !list->viewport()->rect().contains(area.center())) continue;
        const bool selected = list->selectionModel()->isSelected(index);
        found.push_back(
            {name(list) + " row " + std::to_string(row) + (selected ? " (selected)" : ""), inkContrast(rows, area)});
      }
    }
  }
  return found;
}

class WindowContrast : public FormTest {
 protected:
  static void usePalette(const QPalette& palette) {
    QApplication::setPalette(palette);
    QApplication::processEvents();
  }
  void TearDown() override {
    FormTest::TearDown();
    usePalette(before);
  }
  QPalette before = QApplication::palette();
};

TEST_F(WindowContrast, EveryTextReadsOnTheLightAndTheDarkTheme) {
  file("Music/Rock/song.mp3");
  file("Music/Rock/other.mp3");
  usePalette(QApplication::style()->standardPalette());
  Form1& window = open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  scanWith("Command4");
  QLineEdit* edit = control<QLineEdit>("Combo1Edit");
  edit->setFocus();
  QTest::keyClicks(edit, "song.mp3");
  ASSERT_EQ(control<QLabel>("Label6")->text(), "ROCK") << "the red folder label shows a folder";
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::mouseClick(control("Command2"), Qt::LeftButton);
  auto* playlist = control<QListView>("List9");
  playlist->setCurrentIndex(playlist->model()->index(0, 0));
  QTest::keyClick(playlist, Qt::Key_Return);  // plays: the path and the time show
  edit->setFocus();

  for (const auto& [theme, palette] :
       {std::pair{"light", QApplication::style()->standardPalette()}, std::pair{"dark", darkPalette()}}) {
    usePalette(palette);
    const std::vector<Measured> texts = measureTexts(window);
    bool sawLabel6 = false, sawSelectedRow = false;
    for (const Measured& text : texts) {
      EXPECT_GE(text.contrast, kTextContrast) << theme << ": " << text.what;
      sawLabel6 |= text.what.rfind("Label6 ", 0) == 0;
      sawSelectedRow |= text.what.find("(selected)") != std::string::npos;
    }
    EXPECT_TRUE(sawLabel6) << theme;
    EXPECT_TRUE(sawSelectedRow) << theme;
  }
}

}  // namespace
}  // namespace ravnel::testing
