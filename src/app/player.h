#pragma once

namespace ravnel {

// True when a window system can be reached: an X11 or Wayland display, or a Qt platform chosen
// explicitly.
bool hasGraphicalSession();

// Builds the real collaborators, opens the window and runs until it closes.
int runPlayer(int argc, char** argv);

}  // namespace ravnel
