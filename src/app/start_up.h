#pragma once
// What a real run sets up before its windows; the program and the screenshot driver share it.
#include "app/form1.h"
#include "platform/qt/message_boxes.h"
#include "platform/qt/mounted_drives.h"
#include "platform/audio/audio_engine.h"
#include "platform/disk/disk_folder_lister.h"

#include <memory>

class QApplication;

namespace ravnel {

// The application's name, version, desktop entry and window icon. Call once the QApplication exists.
void setUpApplication();

// The real disk, sound card and message boxes the main window works with. Declared before the
// window, so it outlives it.
struct PlayerServices {
  explicit PlayerServices(QApplication& app);

  Form1::Collaborators collaborators();

  MountedDrives drives;
  DiskFolderLister folderLister;
  ModalMessageBoxes messages;
  AudioEngine engine;  // its notifications reach the window through the event loop
};

}  // namespace ravnel
