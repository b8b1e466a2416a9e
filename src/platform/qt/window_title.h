#pragma once
// A window without a caption. Qt never leaves a window's name empty on X11: with no title it names
// the window after the application, and window lists show that.
class QWidget;

namespace ravnel {

// Gives the shown window's native window an empty name where the window system has one (X11);
// elsewhere Qt's own untitled window stays as it is. Call it once the window has a native window,
// and again after every change of its title.
void clearWindowSystemName(QWidget* window);

}  // namespace ravnel
