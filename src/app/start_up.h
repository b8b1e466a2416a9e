#pragma once
// What a real run sets up before its windows; the program and the screenshot driver share it.

namespace ravnel {

// The application's name, version, desktop entry and window icon. Call once the QApplication exists.
void setUpApplication();

}  // namespace ravnel
