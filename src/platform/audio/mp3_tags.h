#pragma once
// Title, artist, album and length of an MP3 file, from its ID3v2 and ID3v1 tags through
// libmpg123's own tag reading, with a handle of its own. Reads (and scans) the whole file: call it
// off the window's thread.
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/guarded_file.h"

namespace ravnel {

struct Mp3Tags {
  // UTF-8. ID3v2 text is converted by libmpg123 as each frame's encoding says (a frame in an
  // encoding it does not know is left out; UTF-16 text ends at a broken character); ID3v1 text,
  // bytes in no stated encoding, is taken as UTF-8 when it is valid UTF-8, else as Windows-1252
  // (Latin-1's letters). Invalid bytes in a frame that says UTF-8 are passed on, for the display
  // to show as replacement marks.
  std::string title;
  std::vector<std::string> artists;  // ID3v2.4 may list several
  std::string album;
  double lengthSeconds = 0.0;  // from a full scan; 0 when nothing could be decoded
};

// Nothing when the file cannot be opened as MPEG audio. An ID3v2 value wins over the ID3v1 one.
// The file is read through a GuardedFile: a read that waits gives up when `giveUp` says so, or
// after its patience (a hung share), and what was read by then is all there is.
std::optional<Mp3Tags> readMp3Tags(const std::string& path, GuardedFile::GiveUp giveUp = {});

}  // namespace ravnel
