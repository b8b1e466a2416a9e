#pragma once
// A dark theme such as a desktop's dark GTK theme gives the program: light text on dark grey, and
// a deep blue selection that reads poorly on the window colour.
#include <QApplication>
#include <QPalette>

namespace ravnel::testing {

inline QPalette darkPalette() {
  QPalette palette(QColor(0x35, 0x35, 0x35));  // button and window
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Window, QColor(0x35, 0x35, 0x35));
    palette.setColor(group, QPalette::WindowText, QColor(0xee, 0xee, 0xec));
    palette.setColor(group, QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    palette.setColor(group, QPalette::Text, QColor(0xee, 0xee, 0xec));
    palette.setColor(group, QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(group, QPalette::ButtonText, QColor(0xee, 0xee, 0xec));
    palette.setColor(group, QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    palette.setColor(group, QPalette::HighlightedText, Qt::white);
    palette.setColor(group, QPalette::Link, QColor(0x1b, 0x4f, 0x8f));
  }
  return palette;
}

// The application runs on the dark palette while this lives, as when the desktop switches theme.
class DarkTheme {
 public:
  DarkTheme() : light_(QApplication::palette()) { use(darkPalette()); }
  ~DarkTheme() { use(light_); }
  DarkTheme(const DarkTheme&) = delete;
  DarkTheme& operator=(const DarkTheme&) = delete;

 private:
  static void use(const QPalette& palette) {
    QApplication::setPalette(palette);
    QApplication::processEvents();  // the widgets hear of it through posted events
  }
  QPalette light_;
};

}  // namespace ravnel::testing
