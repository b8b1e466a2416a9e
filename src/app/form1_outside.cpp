// Files from outside the window (the command line, a second start, the desktop, a drop) taken
// into the playlist.
#include "app/form1.h"

#include "platform/audio/mp3_file_check.h"
#include "platform/qt/outside_files.h"
#include "playlist/add_routine.h"
#include "playlist/cannot_open.h"
#include "text/paths.h"

namespace ravnel {

int Form1::openFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> playable;
  std::string lastProblem;  // each one skipped replaces the one before
  for (const std::string& path : paths) {
    if (const std::optional<std::string> problem = whyNotAnMp3File(path))
      lastProblem = cannotOpen(lastComponent(path), *problem);
    else
      playable.push_back(path);
  }
  return addFiles(playable, lastProblem.empty() ? std::vector<std::string>{} : std::vector<std::string>{lastProblem});
}

int Form1::addFiles(const std::vector<std::string>& playable, const std::vector<std::string>& problems, int notAdded) {
  const int first = playlist_.count();
  for (const std::string& path : playable)
    if (!playlist_.append(lastComponent(path), path, parentFolder(path))) break;
  const int added = playlist_.count() - first;
  notAdded += static_cast<int>(playable.size()) - added;
  refreshPlaylist();
  if (added > 0) playRow(first);
  // Said once the first of them plays: the message is about this batch and stays up over its files,
  // while another file started later replaces it. A full playlist is the bigger news.
  if (notAdded > 0)
    showStatus(QString::fromStdString(notAddedMessage(notAdded)));
  else if (!problems.empty())
    showStatus(QString::fromStdString(problemSummary(problems)));
  return added;
}

}  // namespace ravnel
