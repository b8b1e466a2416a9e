#pragma once
// Our own colours against the theme's: what keeps a colour readable on a light or a dark window.
#include <QColor>
#include <QPalette>

class QAbstractItemView;
class QWidget;

namespace ravnel {

// The contrast ratio of two colours, 1 (none) to 21 (black on white), as accessibility guidelines
// measure it.
double contrastRatio(const QColor& a, const QColor& b);

// Enough contrast for small text, and for large text or a picture.
constexpr double kTextContrast = 4.5;
constexpr double kLargeContrast = 3.0;

// `wanted` where it stands out from `background` by at least `minimum`; otherwise `wanted` mixed
// towards white or black, whichever the background needs, just far enough.
QColor readableOn(const QColor& wanted, const QColor& background, double minimum);

// The widget's text (its foreground role) in `wanted` where that reads as small text on the
// widget's window colour, else in the nearest colour that does; kept so when the theme changes.
void keepTextColour(QWidget* widget, const QColor& wanted);

// The view's selected rows on a highlight that its highlighted text reads on as small text: the
// theme's own where it does (a light theme's bright blue does not take white text).
void keepSelectionReadable(QAbstractItemView* view);

}  // namespace ravnel
