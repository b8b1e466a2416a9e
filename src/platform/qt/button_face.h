#pragma once
// A box drawn on the button face instead of the usual white field, on any theme.
class QWidget;

namespace ravnel {

// The widget and its children take the palette's button colours for their field and its text, and
// keep taking them when the palette changes (a theme switched while the program runs).
void useButtonFace(QWidget* widget);

}  // namespace ravnel
